/*
 * Pairs a memory device context with a 32-bit section bitmap, so that GDI calls through the
 * context and direct writes through the pixel view reach the same bytes.
 */
#include "win/dib_buffer.h"

#include "win/error.h"

namespace zandor::win {

DibBuffer::DibBuffer(int width, int height) {
  if (width <= 0 || height <= 0)
    throw Win32Error("an off-screen buffer needs a width and a height", ERROR_INVALID_PARAMETER);
  dc_.reset(::CreateCompatibleDC(nullptr));
  if (!dc_) ThrowLastError("CreateCompatibleDC");
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row 0 is the top row
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_.reset(::CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_ || bits == nullptr) ThrowLastError("CreateDIBSection");
  selection_.emplace(dc_.get(), bitmap_.get());
  // A 32-bit row is always a multiple of four bytes, so the stride needs no padding: a width of
  // 101 gives 404.
  view_ = PixelView{static_cast<std::uint8_t*>(bits), width, height, static_cast<std::ptrdiff_t>(width) * 4};
}

const PixelView& DibBuffer::Pixels() const {
  ::GdiFlush();  // only reports whether a batch was pending
  return view_;
}

}  // namespace zandor::win
