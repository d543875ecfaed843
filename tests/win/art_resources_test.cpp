// The skin's pictures as the wizard gets them: loaded from the running
// program's resources and decoded through WIC, with the sizes, frames, alpha
// and animation timing the controls rely on; and the program icon's sizes.
#include <gtest/gtest.h>
#include <propvarutil.h>
#include <wincodec.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui_harness.h"
#include "win/module.h"
#include "win/unique.h"
#include "win/wic_picture.h"

namespace zandor {
namespace {

int Alpha(const Picture& p, int x, int y) { return p.Pixel(x, y)[3]; }

struct Size {
  const char* name;
  int width, height, frames;
};

// Strips of four frames left to right (the progress bar pictures are one
// frame); each frame's top corners are transparent (the
// rounded corners show the page through) and its centre is drawn.
TEST(ArtResources, StripsHaveTheirSizesAndTransparentCorners) {
  test::EnsureCom();
  const Size strips[] = {
      {"BUTTON_MAIN", 1072, 72, 4},   {"BUTTON_SMALL", 224, 24, 4},  {"BUTTON_CLOSE", 56, 14, 4},
      {"BUTTON_MEDIUM", 480, 40, 4},  {"CHECKBOX", 64, 16, 4},       {"CHECKBOX_CHECKED", 64, 16, 4},
      {"PROGRESS_TRACK", 440, 12, 1}, {"PROGRESS_FILL", 440, 12, 1},
  };
  for (const Size& s : strips) {
    SCOPED_TRACE(s.name);
    const Picture p = win::LoadPictureResource(::GetModuleHandleW(nullptr), s.name);
    ASSERT_EQ(p.width, s.width);
    ASSERT_EQ(p.height, s.height);
    const int fw = p.width / s.frames;
    for (int f = 0; f < s.frames; ++f) {
      EXPECT_EQ(Alpha(p, f * fw, 0), 0) << "frame " << f;
      EXPECT_EQ(Alpha(p, f * fw + fw - 1, 0), 0) << "frame " << f;
      EXPECT_GT(Alpha(p, f * fw + fw / 2, s.height / 2), 100) << "frame " << f;
    }
  }
}

// The check box draws a state's colours inside the normal frame's alpha, so
// every frame must have exactly that alpha; and the two strips must look
// different, or a click would show nothing.
TEST(ArtResources, CheckBoxFramesShareTheFirstFramesAlpha) {
  test::EnsureCom();
  const Picture off = win::LoadPictureResource(::GetModuleHandleW(nullptr), "CHECKBOX");
  const Picture on = win::LoadPictureResource(::GetModuleHandleW(nullptr), "CHECKBOX_CHECKED");
  for (const Picture* p : {&off, &on}) {
    for (int f = 1; f < 4; ++f)
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(Alpha(*p, f * 16 + x, y), Alpha(*p, x, y)) << f << " " << x << "," << y;
  }
  int differing = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      for (int c = 0; c < 3; ++c) differing += std::abs(off.Pixel(x, y)[c] - on.Pixel(x, y)[c]) > 60;
  EXPECT_GT(differing, 20) << "the check mark is hardly visible";
}

// The 2x pictures (the first page's animation, the JPEG scenes) are twice
// the size, for screens of more pixels per inch.
TEST(ArtResources, PageBackgroundsAreOpaqueAndFitTheirPages) {
  test::EnsureCom();
  const Size pages[] = {
      {"PAGE1_BACKGROUND", 680, 480, 1},     {"PAGE3_BACKGROUND", 680, 480, 1},
      {"PAGE4_BACKGROUND", 680, 480, 1},     {"PAGE5_BACKGROUND", 462, 319, 1},
      {"PAGE1_BACKGROUND_2X", 1360, 960, 1}, {"PAGE3_BACKGROUND_2X", 1360, 960, 1},
      {"PAGE4_BACKGROUND_2X", 1360, 960, 1},
  };
  for (const Size& s : pages) {
    SCOPED_TRACE(s.name);
    const Picture p = win::LoadPictureResource(::GetModuleHandleW(nullptr), s.name);
    ASSERT_EQ(p.width, s.width);
    ASSERT_EQ(p.height, s.height);
    int translucent = 0;
    for (std::size_t i = 3; i < p.rgba.size(); i += 4) translucent += p.rgba[i] != 255;
    EXPECT_EQ(translucent, 0);
  }
}

void Check(HRESULT hr, const char* what) { ASSERT_TRUE(SUCCEEDED(hr)) << what << std::hex << " 0x" << hr; }

// A metadata value as an unsigned number (WIC gives GIF fields as VT_UI1/VT_UI2).
unsigned Number(IWICMetadataQueryReader* reader, const wchar_t* query) {
  PROPVARIANT v;
  ::PropVariantInit(&v);
  const HRESULT hr = reader->GetMetadataByName(query, &v);
  EXPECT_TRUE(SUCCEEDED(hr)) << "no " << std::string(query, query + wcslen(query));
  unsigned out = ~0u;
  if (v.vt == VT_UI1) out = v.bVal;
  if (v.vt == VT_UI2) out = v.uiVal;
  if (v.vt == VT_BOOL) out = v.boolVal ? 1 : 0;
  ::PropVariantClear(&v);
  return out;
}

std::vector<unsigned char> Bytes(IWICMetadataQueryReader* reader, const wchar_t* query) {
  PROPVARIANT v;
  ::PropVariantInit(&v);
  std::vector<unsigned char> out;
  if (SUCCEEDED(reader->GetMetadataByName(query, &v)) && v.vt == (VT_VECTOR | VT_UI1))
    out.assign(v.caub.pElems, v.caub.pElems + v.caub.cElems);
  ::PropVariantClear(&v);
  return out;
}

struct Animation {
  Size size;
  unsigned first_frames, first_delay_cs, later_delay_cs;
};

void ExpectFramesDelaysAndLoop(const Animation& a);

// The first page's animation as WIC reads it, each frame left in place and
// inside the page, looping forever: at 1x 104 frames, 70 of 70 ms then 34 of
// 60 ms; at 2x the same loop of 6.94 s in every second frame.
TEST(ArtResources, FirstPageAnimationHasItsFramesDelaysAndLoop) {
  for (const Animation& a : {Animation{{"PAGE1_BACKGROUND", 680, 480, 104}, 70, 7, 6},
                             Animation{{"PAGE1_BACKGROUND_2X", 1360, 960, 52}, 35, 14, 12}}) {
    SCOPED_TRACE(a.size.name);
    ExpectFramesDelaysAndLoop(a);
  }
}

void ExpectFramesDelaysAndLoop(const Animation& a) {
  const Size& s = a.size;
  test::EnsureCom();
  const win::ResourceBytes gif = win::LoadRcData(::GetModuleHandleW(nullptr), s.name);
  win::ComPtr<IWICImagingFactory> factory;
  Check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           factory.put_void()),
        "factory");
  win::ComPtr<IWICStream> stream;
  Check(factory->CreateStream(stream.put()), "stream");
  Check(stream->InitializeFromMemory(const_cast<BYTE*>(gif.data), static_cast<DWORD>(gif.size)), "memory");
  win::ComPtr<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, decoder.put()),
        "decoder");
  GUID format{};
  Check(decoder->GetContainerFormat(&format), "format");
  EXPECT_TRUE(format == GUID_ContainerFormatGif);

  win::ComPtr<IWICMetadataQueryReader> global;
  Check(decoder->GetMetadataQueryReader(global.put()), "global metadata");
  EXPECT_EQ(Number(global.get(), L"/logscrdesc/Width"), unsigned(s.width));
  EXPECT_EQ(Number(global.get(), L"/logscrdesc/Height"), unsigned(s.height));
  const std::vector<unsigned char> app = Bytes(global.get(), L"/appext/Application");
  EXPECT_EQ(std::string(app.begin(), app.end()), "NETSCAPE2.0");
  // The sub-block: its size 3, sub-block id 1, loop count 0 (forever).
  const std::vector<unsigned char> loop = Bytes(global.get(), L"/appext/Data");
  ASSERT_GE(loop.size(), 4u);
  EXPECT_EQ(loop[0], 3);
  EXPECT_EQ(loop[1], 1);
  EXPECT_EQ(loop[2] | (loop[3] << 8), 0);

  UINT count = 0;
  Check(decoder->GetFrameCount(&count), "frame count");
  ASSERT_EQ(count, unsigned(s.frames));
  for (UINT i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    win::ComPtr<IWICBitmapFrameDecode> frame;
    Check(decoder->GetFrame(i, frame.put()), "frame");
    win::ComPtr<IWICMetadataQueryReader> meta;
    Check(frame->GetMetadataQueryReader(meta.put()), "frame metadata");
    EXPECT_EQ(Number(meta.get(), L"/grctlext/Delay"), i < a.first_frames ? a.first_delay_cs : a.later_delay_cs);
    EXPECT_EQ(Number(meta.get(), L"/grctlext/Disposal"), 1u);
    const unsigned left = Number(meta.get(), L"/imgdesc/Left");
    const unsigned top = Number(meta.get(), L"/imgdesc/Top");
    UINT w = 0, h = 0;
    Check(frame->GetSize(&w, &h), "size");
    EXPECT_LE(left + w, unsigned(s.width));
    EXPECT_LE(top + h, unsigned(s.height));
    if (i == 0) {
      EXPECT_EQ(left + top, 0u);
      EXPECT_EQ(w * h, unsigned(s.width * s.height));
      EXPECT_EQ(Number(meta.get(), L"/grctlext/TransparencyFlag"), 0u) << "the first frame must cover the page";
    }
  }
}

// Icon 1 holds 16, 32 and 48 pixel images of 32 bits (colour and alpha).
TEST(ArtResources, ProgramIconHasItsThreeSizes) {
  const HMODULE self = ::GetModuleHandleW(nullptr);
  HRSRC group = ::FindResourceW(self, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  auto* dir = static_cast<const BYTE*>(::LockResource(::LoadResource(self, group)));
  ASSERT_NE(dir, nullptr);
  for (int size : {16, 32, 48}) {
    SCOPED_TRACE(size);
    const int id = ::LookupIconIdFromDirectoryEx(const_cast<BYTE*>(dir), TRUE, size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(id, 0);
    HRSRC image = ::FindResourceW(self, MAKEINTRESOURCEW(id), RT_ICON);
    ASSERT_NE(image, nullptr);
    BITMAPINFOHEADER header;
    ASSERT_GE(::SizeofResource(self, image), sizeof header);
    std::memcpy(&header, ::LockResource(::LoadResource(self, image)), sizeof header);
    EXPECT_EQ(header.biWidth, size);
    EXPECT_EQ(header.biHeight, 2 * size);  // colour rows, then the mask's
    EXPECT_EQ(header.biBitCount, 32);
  }
  EXPECT_EQ(dir[4] | (dir[5] << 8), 3) << "images in the icon";
}

}  // namespace
}  // namespace zandor
