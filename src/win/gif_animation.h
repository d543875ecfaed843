// An animated GIF played frame by frame: the file's blocks are walked once,
// then each frame is cut out as a GIF of its own when it is due, decoded by
// WIC and composed onto a canvas of the logical screen's size, following its
// position and disposal. Only one canvas lives in memory and only the frame
// shown is decoded, however many frames the file has.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include <cstddef>
#include <vector>

#include "core/gif_frames.h"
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

  int FrameCount() const { return static_cast<int>(layout_.frames.size()); }
  int CurrentFrame() const { return current_; }
  // How long a frame stays, in milliseconds (100 where the file gives 0).
  unsigned DelayMs(int frame) const {
    const unsigned delay_cs = layout_.frames[frame].delay_cs;
    return delay_cs == 0 ? 100 : delay_cs * 10;
  }

  // Composes the next frame (after the last: frame 0 again) onto the canvas
  // and returns the part of the canvas that changed.
  PixelRect Advance();

  const Picture& Canvas() const { return canvas_; }

 private:
  // Draws frame index over the canvas; transparent pixels keep what is there.
  void DrawFrame(int index);

  const std::uint8_t* bytes_;
  GifLayout layout_;
  ComPtr<IWICImagingFactory> factory_;
  Picture canvas_;
  Picture saved_;  // the canvas under the current frame, for disposal 3
  int current_ = 0;
};

}  // namespace zandor::win
