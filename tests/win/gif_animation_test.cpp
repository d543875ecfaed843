// The first page's animation played frame by frame, each frame decoded on its
// own, against WIC decoding the whole file: the same pixels where a frame
// draws, the changed part covering the frame, and a loop back to frame 0.
#include "win/gif_animation.h"

#include <gtest/gtest.h>
#include <wincodec.h>

#include <cstdint>
#include <vector>

#include "ui_harness.h"
#include "win/module.h"
#include "win/unique.h"

namespace zandor {
namespace {

void Check(HRESULT hr, const char* step) { ASSERT_TRUE(SUCCEEDED(hr)) << step; }

// Frame index of the whole file in WIC's own reading, as BGRA rows.
void DecodeWhole(const win::ResourceBytes& gif, UINT index, UINT& width, UINT& height, std::vector<BYTE>& bgra) {
  win::ComPtr<IWICImagingFactory> factory;
  Check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           factory.put_void()),
        "factory");
  win::ComPtr<IWICStream> stream;
  Check(factory->CreateStream(stream.put()), "stream");
  Check(stream->InitializeFromMemory(const_cast<BYTE*>(gif.data), static_cast<DWORD>(gif.size)), "memory");
  win::ComPtr<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()),
        "decoder");
  win::ComPtr<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(index, frame.put()), "frame");
  win::ComPtr<IWICFormatConverter> converter;
  Check(factory->CreateFormatConverter(converter.put()), "converter");
  Check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom),
        "convert");
  Check(converter->GetSize(&width, &height), "size");
  bgra.assign(static_cast<std::size_t>(width) * height * 4, 0);
  Check(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(bgra.size()), bgra.data()), "pixels");
}

TEST(GifAnimation, EachFrameShowsWhatWicDecodesFromTheWholeFile) {
  test::EnsureCom();
  const win::ResourceBytes gif = win::LoadRcData(::GetModuleHandleW(nullptr), "PAGE1_BACKGROUND");
  win::GifAnimation animation(gif.data, gif.size);
  ASSERT_EQ(animation.FrameCount(), 104);
  EXPECT_EQ(animation.DelayMs(0), 70u);
  EXPECT_EQ(animation.DelayMs(103), 60u);
  const Picture first = animation.Canvas();

  for (int i = 0; i < animation.FrameCount(); ++i) {
    SCOPED_TRACE(i);
    PixelRect changed{0, 0, first.width, first.height};
    if (i > 0) changed = animation.Advance();
    ASSERT_EQ(animation.CurrentFrame(), i);
    // Every eighth frame, and the last, pixel by pixel: enough to catch a
    // frame cut at the wrong bytes, without decoding the file 104 times.
    if (i % 8 != 0 && i != 103) continue;
    UINT width = 0, height = 0;
    std::vector<BYTE> bgra;
    DecodeWhole(gif, static_cast<UINT>(i), width, height, bgra);
    ASSERT_GT(width, 0u);
    int drawn = 0, differ = 0;
    // Each frame stays for the next to draw over, so the part that changed is
    // exactly the frame's rectangle, WIC's frame size.
    ASSERT_EQ(static_cast<UINT>(changed.right - changed.left), width);
    ASSERT_EQ(static_cast<UINT>(changed.bottom - changed.top), height);
    const int left = changed.left, top = changed.top;
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) {
        const BYTE* s = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
        if (s[3] == 0) continue;
        ++drawn;
        const std::uint8_t* d = animation.Canvas().Pixel(left + static_cast<int>(x), top + static_cast<int>(y));
        if (d[0] != s[2] || d[1] != s[1] || d[2] != s[0] || d[3] != 255) ++differ;
      }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(differ, 0);
  }
  animation.Advance();
  EXPECT_EQ(animation.CurrentFrame(), 0);
  EXPECT_TRUE(animation.Canvas().rgba == first.rgba) << "the loop starts again from the first frame";
}

}  // namespace
}  // namespace zandor
