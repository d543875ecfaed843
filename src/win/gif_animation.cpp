/*
 * Plays a GIF on one canvas that carries over from frame to frame. The constructor scans the block
 * layout, creates the WIC factory and a blank canvas, and draws frame 0; each Advance then
 * disposes of the frame shown, steps the index and draws the next one. The order matters, because
 * a frame may cover only part of the screen and rely on the pixels left below it. A frame that
 * asks for its background back has that area saved just before it is drawn.
 */
#include "win/gif_animation.h"

#include <algorithm>
#include <string>

#include "win/error.h"
#include "win/wow64_redirection.h"

namespace zandor::win {

namespace {

void Check(HRESULT hr, const char* step) { ThrowIfFailed(hr, std::string("animation: ") + step); }

// Right and bottom are exclusive: left 10 with width 5 gives right 15, and the last column drawn
// is 14.
PixelRect RectOf(const GifFrameInfo& frame) {
  return PixelRect{frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
}

// An empty rectangle has to be left out, as its coordinates would otherwise stretch the result
// over an area that did not change.
PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

}  // namespace

GifAnimation::GifAnimation(const void* bytes, std::size_t size) : bytes_(static_cast<const std::uint8_t*>(bytes)) {
  // Format errors become a Win32Error, so a bad file reaches the caller as the same type as the
  // checks below.
  try {
    layout_ = ScanGif(bytes_, size);
  } catch (const GifFormatError& error) {
    throw Win32Error(std::string("animation: ") + error.what(), ERROR_INVALID_DATA);
  }
  // These checks come before the canvas is allocated and before frame 0 is drawn, which needs at
  // least one frame.
  if (layout_.width == 0 || layout_.height == 0 || layout_.width > 32767 || layout_.height > 32767)
    throw Win32Error("animation: unusable size", ERROR_INVALID_DATA);
  if (layout_.frames.empty()) throw Win32Error("animation: no frames", ERROR_INVALID_DATA);
  ExpectRedirectionOn("CoCreateInstance(WICImagingFactory)");
  // COM must already be initialised on the calling thread; this class does not do it.
  Check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           factory_.put_void()),
        "creating the imaging factory");
  canvas_ = Picture::Blank(layout_.width, layout_.height);
  DrawFrame(0);
}

void GifAnimation::DrawFrame(int index) {
  const GifFrameInfo& info = layout_.frames[index];
  const PixelRect rect = RectOf(info);
  // Disposal 3 puts back what was there before the frame, so its rectangle is copied out of the
  // canvas before any pixel is drawn.
  if (info.disposal == 3) {
    saved_ = Picture::Blank(rect.right - rect.left, rect.bottom - rect.top);
    CopyFrame(canvas_, saved_, rect.left, rect.top, 0, 0, saved_.width, saved_.height);
  }
  // WIC reads every frame of a file when it opens it: handing it this frame
  // alone keeps the cost to the frame shown.
  const std::vector<std::uint8_t> one = SingleFrameGif(bytes_, layout_, static_cast<std::size_t>(index));
  // The stream refers to the bytes of one without copying them. That vector is declared first and
  // so outlives the stream and the decoder reading through it.
  ComPtr<IWICStream> stream;
  Check(factory_->CreateStream(stream.put()), "creating a stream");
  // WIC only reads the memory; the cast is its signature's, not a write.
  Check(stream->InitializeFromMemory(const_cast<BYTE*>(one.data()), static_cast<DWORD>(one.size())),
        "reading a frame's bytes");
  ComPtr<IWICBitmapDecoder> decoder;
  Check(factory_->CreateDecoderFromStream(stream.get(), &GUID_ContainerFormatGif, WICDecodeMetadataCacheOnDemand,
                                          decoder.put()),
        "not a GIF picture");
  ComPtr<IWICBitmapFrameDecode> frame;
  // The index is 0 for whichever frame is due, as the bytes handed over hold that frame alone.
  Check(decoder->GetFrame(0, frame.put()), "reading a frame");
  ComPtr<IWICFormatConverter> converter;
  Check(factory_->CreateFormatConverter(converter.put()), "creating a converter");
  Check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom),
        "converting a frame");
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // The cast comes first so that the product is computed in size_t; a 100 by 50 frame needs 20000
  // bytes at four per pixel.
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
  Check(converter->CopyPixels(nullptr, static_cast<UINT>(width) * 4, static_cast<UINT>(bgra.size()), bgra.data()),
        "copying a frame");
  for (int y = 0; y < height; ++y) {
    // A frame may reach beyond the logical screen; rows and columns outside the canvas are
    // skipped, not written.
    const int cy = rect.top + y;
    if (cy < 0 || cy >= canvas_.height) continue;
    for (int x = 0; x < width; ++x) {
      const int cx = rect.left + x;
      if (cx < 0 || cx >= canvas_.width) continue;
      const std::uint8_t* s = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
      if (s[3] == 0) continue;  // GIF pixels are either transparent or opaque
      std::uint8_t* d = canvas_.Pixel(cx, cy);
      // WIC delivers blue, green, red, alpha, while the canvas keeps red first, so the outer two
      // colours change places.
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = s[3];
    }
  }
}

PixelRect GifAnimation::Advance() {
  const GifFrameInfo& done = layout_.frames[current_];
  const PixelRect done_rect = RectOf(done);
  PixelRect changed;
  // The last frame's own disposal is not looked at, since the whole canvas is cleared anyway. A
  // GIF of one frame takes this branch on each call.
  if (current_ + 1 == FrameCount()) {
    // A new pass starts from an empty canvas, as the first one did.
    std::fill(canvas_.rgba.begin(), canvas_.rgba.end(), std::uint8_t{0});
    changed = PixelRect{0, 0, canvas_.width, canvas_.height};
  } else if (done.disposal == 2) {
    // Disposal 2 blanks only the rectangle of the frame that was shown; the rest of the canvas
    // stays.
    const int w = done_rect.right - done_rect.left;
    const int h = done_rect.bottom - done_rect.top;
    const Picture clear = Picture::Blank(w, h);
    CopyFrame(clear, canvas_, 0, 0, done_rect.left, done_rect.top, w, h);
    changed = done_rect;
  } else if (done.disposal == 3 && !saved_.Empty()) {
    CopyFrame(saved_, canvas_, 0, 0, done_rect.left, done_rect.top, saved_.width, saved_.height);
    changed = done_rect;
  }
  current_ = (current_ + 1) % FrameCount();
  DrawFrame(current_);
  // Both the area disposed of and the area drawn need a repaint: columns 0 to 10 and 20 to 30 join
  // to 0 to 30. The result is then clipped, as a frame may stick out of the canvas.
  changed = Union(changed, RectOf(layout_.frames[current_]));
  return Intersect(changed, PixelRect{0, 0, canvas_.width, canvas_.height});
}

}  // namespace zandor::win
