// The first page's animation played by our own decoder, against WIC decoding
// the whole file: the same pixels where a frame draws, the changed tiles
// covering every pixel that changed, a loop back to frame 0 (its tiles those
// that differ from the last frame) and a second pass
// from the frames decoded in the first.
#include "core/gif_animation.h"

#include <gtest/gtest.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

bool Covered(const std::vector<PixelRect>& rects, int x, int y) {
  for (const PixelRect& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

// The pixels that changed from one picture to the next outside the
// rectangles said to hold every change.
int UncoveredChanges(const Picture& before, const Picture& now, const std::vector<PixelRect>& changed) {
  int uncovered = 0;
  for (int y = 0; y < now.height; ++y)
    for (int x = 0; x < now.width; ++x)
      if (std::memcmp(before.Pixel(x, y), now.Pixel(x, y), 4) != 0 && !Covered(changed, x, y)) ++uncovered;
  return uncovered;
}

long long AreaOf(const std::vector<PixelRect>& rects) {
  long long area = 0;
  for (const PixelRect& r : rects) area += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  return area;
}

TEST(GifAnimation, EachFrameShowsWhatWicDecodesFromTheWholeFile) {
  test::EnsureCom();
  const win::ResourceBytes gif = win::LoadRcData(::GetModuleHandleW(nullptr), "PAGE1_BACKGROUND");
  GifAnimation animation(gif.data, gif.size);
  ASSERT_EQ(animation.FrameCount(), 104);
  EXPECT_EQ(animation.DelayMs(0), 70u);
  EXPECT_EQ(animation.DelayMs(103), 60u);
  const Picture first = animation.Canvas();
  const int width = first.width, height = first.height;
  std::vector<Picture> first_pass;

  for (int i = 0; i < animation.FrameCount(); ++i) {
    SCOPED_TRACE(i);
    const Picture before = animation.Canvas();
    std::vector<PixelRect> changed{PixelRect{0, 0, width, height}};
    if (i > 0) changed = animation.Advance();
    ASSERT_EQ(animation.CurrentFrame(), i);
    const Picture& now = animation.Canvas();
    // The changed tiles cover every pixel that changed, and are far smaller
    // than the frame's rectangle.
    EXPECT_EQ(UncoveredChanges(before, now, changed), 0);
    if (i > 0) {
      EXPECT_LT(AreaOf(changed), 120000) << "tiles, not the frame's rectangle";
    }
    if (i % 8 == 0 || i == 103) first_pass.push_back(now);
    // Every eighth frame, and the last, pixel by pixel against WIC.
    if (i % 8 != 0 && i != 103) continue;
    UINT frame_width = 0, frame_height = 0;
    std::vector<BYTE> bgra;
    DecodeWhole(gif, static_cast<UINT>(i), frame_width, frame_height, bgra);
    ASSERT_GT(frame_width, 0u);
    // WIC gives the frame's own rectangle: find where it lies from the file.
    const GifLayout layout = ScanGif(gif.data, gif.size);
    const int left = layout.frames[i].left, top = layout.frames[i].top;
    int drawn = 0, differ = 0;
    for (UINT y = 0; y < frame_height; ++y)
      for (UINT x = 0; x < frame_width; ++x) {
        const BYTE* s = &bgra[(static_cast<std::size_t>(y) * frame_width + x) * 4];
        if (s[3] == 0) continue;
        ++drawn;
        const std::uint8_t* d = now.Pixel(left + static_cast<int>(x), top + static_cast<int>(y));
        if (d[0] != s[2] || d[1] != s[1] || d[2] != s[0] || d[3] != 255) ++differ;
      }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(differ, 0);
  }
  const Picture last = animation.Canvas();
  const std::vector<PixelRect> back = animation.Advance();
  EXPECT_EQ(animation.CurrentFrame(), 0);
  EXPECT_TRUE(animation.Canvas().rgba == first.rgba) << "the loop starts again from the first frame";
  // Only the tiles that differ from the last frame are reported changed.
  EXPECT_EQ(UncoveredChanges(last, animation.Canvas(), back), 0);
  EXPECT_GT(AreaOf(back), 0);
  EXPECT_LT(AreaOf(back), width * height / 2);
  // The second pass draws from what the first decoded, to the same pixels.
  const std::size_t kept = animation.DecodedBytes();
  for (int i = 1, checked = 1; i < animation.FrameCount(); ++i) {
    animation.Advance();
    if (i % 8 == 0 || i == 103) {
      EXPECT_TRUE(animation.Canvas().rgba == first_pass[checked].rgba) << i;
      ++checked;
    }
  }
  EXPECT_EQ(animation.DecodedBytes(), kept) << "nothing decoded again";
  EXPECT_LT(kept, std::size_t{4} << 20) << "decoded frames stay small";
}

// Frames decoded ahead, a few at a time, play the same loop as frames
// decoded when due, and leave nothing to decode; the page's picture is
// opaque throughout, so nothing under it needs drawing.
TEST(GifAnimation, FramesDecodedAheadPlayTheSameLoopAndLeaveNothingToDecode) {
  const win::ResourceBytes gif = win::LoadRcData(::GetModuleHandleW(nullptr), "PAGE1_BACKGROUND");
  GifAnimation when_due(gif.data, gif.size);
  GifAnimation ahead(gif.data, gif.size);
  int calls = 1;
  while (ahead.DecodeAhead(8)) ++calls;
  EXPECT_EQ(calls, 13) << "103 frames to decode, 8 a call";
  const std::size_t all = ahead.DecodedBytes();
  for (int i = 1; i <= 2 * ahead.FrameCount(); ++i) {
    EXPECT_EQ(when_due.Advance(), ahead.Advance()) << i;
    ASSERT_TRUE(when_due.Canvas().rgba == ahead.Canvas().rgba) << i;
    ASSERT_TRUE(ahead.Opaque()) << i;
  }
  EXPECT_EQ(ahead.DecodedBytes(), all) << "nothing decoded again";
  EXPECT_EQ(when_due.DecodedBytes(), all);
  EXPECT_FALSE(ahead.DecodeAhead(8));
}

}  // namespace
}  // namespace zandor
