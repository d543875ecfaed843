// An off-screen 32-bit picture that both GDI and our own pixel code draw on:
// a top-down DIB section selected into a memory device context. GDI batches
// its drawing, so code that touches the pixels directly calls GdiFlush first.
#pragma once

#include <windows.h>

#include <optional>

#include "core/pixel_view.h"
#include "win/unique.h"

namespace zandor::win {

class DibBuffer {
 public:
  // Throws a Win32Error when the system cannot make the surface.
  DibBuffer(int width, int height);
  DibBuffer(const DibBuffer&) = delete;
  DibBuffer& operator=(const DibBuffer&) = delete;

  HDC dc() const { return dc_.get(); }
  int width() const { return view_.width; }
  int height() const { return view_.height; }
  // The pixels, after GDI's pending drawing has reached them.
  const PixelView& Pixels() const;

 private:
  UniqueMemoryDc dc_;
  UniqueGdiObject bitmap_;
  std::optional<DcSelection> selection_;  // declared last: put back before the bitmap goes
  PixelView view_;
};

}  // namespace zandor::win
