// An animated GIF played frame by frame: WIC decodes one frame at a time and
// the frame is composed onto a canvas of the logical screen's size, following
// each frame's position and disposal, so only one canvas lives in memory
// however many frames the file has.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstddef>
#include <vector>

#include "core/picture.h"
#include "core/pixel_view.h"
#include "win/unique.h"

namespace zandor::win {

class GifAnimation {
 public:
  // The bytes must stay valid while the animation lives (a module's
  // resource does). Throws a Win32Error when they are not a GIF WIC reads.
  // The canvas shows frame 0 afterwards.
  GifAnimation(const void* bytes, std::size_t size);

  int FrameCount() const { return static_cast<int>(frames_.size()); }
  int CurrentFrame() const { return current_; }
  // How long a frame stays, in milliseconds (100 where the file gives 0).
  unsigned DelayMs(int frame) const { return frames_[frame].delay_ms; }

  // Composes the next frame (after the last: frame 0 again) onto the canvas
  // and returns the part of the canvas that changed.
  PixelRect Advance();

  const Picture& Canvas() const { return canvas_; }

 private:
  struct FrameInfo {
    PixelRect rect;
    unsigned delay_ms = 100;
    unsigned disposal = 0;  // 2: clear to transparent, 3: restore what was under it
  };

  void ReadFrameInfo(UINT index);
  // Draws frame index over the canvas; transparent pixels keep what is there.
  void DrawFrame(int index);

  ComPtr<IWICImagingFactory> factory_;
  ComPtr<IWICStream> stream_;
  ComPtr<IWICBitmapDecoder> decoder_;
  std::vector<FrameInfo> frames_;
  Picture canvas_;
  Picture saved_;  // the canvas under the current frame, for disposal 3
  int current_ = 0;
};

}  // namespace zandor::win
