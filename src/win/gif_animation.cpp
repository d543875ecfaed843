#include "win/gif_animation.h"

#include <propidl.h>

#include <algorithm>
#include <string>

#include "win/error.h"

namespace zandor::win {

namespace {

void Check(HRESULT hr, const char* step) { ThrowIfFailed(hr, std::string("animation: ") + step); }

// An unsigned metadata value of a frame, or fallback when the frame has none.
unsigned ReadUnsigned(IWICMetadataQueryReader* reader, const wchar_t* name, unsigned fallback) {
  PROPVARIANT value;
  ::PropVariantInit(&value);
  unsigned result = fallback;
  if (SUCCEEDED(reader->GetMetadataByName(name, &value))) {
    if (value.vt == VT_UI2) result = value.uiVal;
    if (value.vt == VT_UI1) result = value.bVal;
  }
  ::PropVariantClear(&value);
  return result;
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

}  // namespace

GifAnimation::GifAnimation(const void* bytes, std::size_t size) {
  if (size > MAXDWORD) throw Win32Error("animation: too large", ERROR_INVALID_DATA);
  Check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           factory_.put_void()),
        "creating the imaging factory");
  Check(factory_->CreateStream(stream_.put()), "creating a stream");
  // WIC only reads the memory; the cast is its signature's, not a write.
  Check(stream_->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), static_cast<DWORD>(size)),
        "reading the bytes");
  Check(factory_->CreateDecoderFromStream(stream_.get(), &GUID_ContainerFormatGif, WICDecodeMetadataCacheOnDemand,
                                          decoder_.put()),
        "not a GIF picture");
  ComPtr<IWICMetadataQueryReader> screen;
  Check(decoder_->GetMetadataQueryReader(screen.put()), "reading the screen description");
  const unsigned width = ReadUnsigned(screen.get(), L"/logscrdesc/Width", 0);
  const unsigned height = ReadUnsigned(screen.get(), L"/logscrdesc/Height", 0);
  if (width == 0 || height == 0 || width > 32767 || height > 32767)
    throw Win32Error("animation: unusable size", ERROR_INVALID_DATA);
  UINT count = 0;
  Check(decoder_->GetFrameCount(&count), "counting the frames");
  if (count == 0) throw Win32Error("animation: no frames", ERROR_INVALID_DATA);
  for (UINT i = 0; i < count; ++i) ReadFrameInfo(i);
  canvas_ = Picture::Blank(static_cast<int>(width), static_cast<int>(height));
  DrawFrame(0);
}

void GifAnimation::ReadFrameInfo(UINT index) {
  ComPtr<IWICBitmapFrameDecode> frame;
  Check(decoder_->GetFrame(index, frame.put()), "reading a frame");
  ComPtr<IWICMetadataQueryReader> reader;
  Check(frame->GetMetadataQueryReader(reader.put()), "reading a frame's description");
  UINT width = 0;
  UINT height = 0;
  Check(frame->GetSize(&width, &height), "reading a frame's size");
  FrameInfo info;
  const int left = static_cast<int>(ReadUnsigned(reader.get(), L"/imgdesc/Left", 0));
  const int top = static_cast<int>(ReadUnsigned(reader.get(), L"/imgdesc/Top", 0));
  info.rect = PixelRect{left, top, left + static_cast<int>(width), top + static_cast<int>(height)};
  const unsigned delay = ReadUnsigned(reader.get(), L"/grctlext/Delay", 0);  // hundredths of a second
  info.delay_ms = delay == 0 ? 100 : delay * 10;
  info.disposal = ReadUnsigned(reader.get(), L"/grctlext/Disposal", 0);
  frames_.push_back(info);
}

void GifAnimation::DrawFrame(int index) {
  const FrameInfo& info = frames_[index];
  if (info.disposal == 3) {
    saved_ = Picture::Blank(info.rect.right - info.rect.left, info.rect.bottom - info.rect.top);
    CopyFrame(canvas_, saved_, info.rect.left, info.rect.top, 0, 0, saved_.width, saved_.height);
  }
  ComPtr<IWICBitmapFrameDecode> frame;
  Check(decoder_->GetFrame(static_cast<UINT>(index), frame.put()), "reading a frame");
  ComPtr<IWICFormatConverter> converter;
  Check(factory_->CreateFormatConverter(converter.put()), "creating a converter");
  Check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom),
        "converting a frame");
  const int width = info.rect.right - info.rect.left;
  const int height = info.rect.bottom - info.rect.top;
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
  Check(converter->CopyPixels(nullptr, static_cast<UINT>(width) * 4, static_cast<UINT>(bgra.size()), bgra.data()),
        "copying a frame");
  for (int y = 0; y < height; ++y) {
    const int cy = info.rect.top + y;
    if (cy < 0 || cy >= canvas_.height) continue;
    for (int x = 0; x < width; ++x) {
      const int cx = info.rect.left + x;
      if (cx < 0 || cx >= canvas_.width) continue;
      const std::uint8_t* s = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
      if (s[3] == 0) continue;  // GIF pixels are either transparent or opaque
      std::uint8_t* d = canvas_.Pixel(cx, cy);
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = s[3];
    }
  }
}

PixelRect GifAnimation::Advance() {
  const FrameInfo& done = frames_[current_];
  PixelRect changed;
  if (current_ + 1 == FrameCount()) {
    // A new pass starts from an empty canvas, as the first one did.
    std::fill(canvas_.rgba.begin(), canvas_.rgba.end(), std::uint8_t{0});
    changed = PixelRect{0, 0, canvas_.width, canvas_.height};
  } else if (done.disposal == 2) {
    const int w = done.rect.right - done.rect.left;
    const int h = done.rect.bottom - done.rect.top;
    const Picture clear = Picture::Blank(w, h);
    CopyFrame(clear, canvas_, 0, 0, done.rect.left, done.rect.top, w, h);
    changed = done.rect;
  } else if (done.disposal == 3 && !saved_.Empty()) {
    CopyFrame(saved_, canvas_, 0, 0, done.rect.left, done.rect.top, saved_.width, saved_.height);
    changed = done.rect;
  }
  current_ = (current_ + 1) % FrameCount();
  DrawFrame(current_);
  changed = Union(changed, frames_[current_].rect);
  return Intersect(changed, PixelRect{0, 0, canvas_.width, canvas_.height});
}

}  // namespace zandor::win
