// An animated GIF played frame by frame onto a canvas of the logical screen's
// size, following each frame's position and disposal. The file's blocks are
// walked once; each frame is decoded the first time it is due and kept as the
// runs of pixels it draws (palette indices, a byte a pixel), so later passes
// of the loop decode nothing and a frame costs only the pixels it changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/gif_frames.h"
#include "core/picture.h"
#include "core/pixel_view.h"

namespace zandor {

class GifAnimation {
 public:
  // The bytes must stay valid while the animation lives (a module's resource
  // does). Throws a GifFormatError when they are not a GIF with at least one
  // frame of a usable size. The canvas shows frame 0 afterwards.
  GifAnimation(const void* bytes, std::size_t size);

  int FrameCount() const { return static_cast<int>(layout_.frames.size()); }
  int CurrentFrame() const { return current_; }
  // How long a frame stays, in milliseconds (100 where the file gives 0).
  unsigned DelayMs(int frame) const {
    const unsigned delay_cs = layout_.frames[frame].delay_cs;
    return delay_cs == 0 ? 100 : delay_cs * 10;
  }

  // Composes the next frame (after the last: frame 0 again) onto the canvas
  // and returns the parts of the canvas that changed: rectangles of whole
  // tiles around the pixels drawn (at frame 0 again, the tiles that differ
  // from the last frame), which together cover every pixel whose value
  // changed.
  const std::vector<PixelRect>& Advance();

  // Decodes up to count of the frames not decoded yet, those due soonest
  // first, so that the passes of the loop decode nothing; returns whether
  // some are left.
  bool DecodeAhead(int count);

  const Picture& Canvas() const { return canvas_; }
  // Whether every pixel of the canvas is opaque: a first frame that covers
  // it all, and no frame since cleared part of it.
  bool Opaque() const { return opaque_; }

  // Bytes held for decoded frames.
  std::size_t DecodedBytes() const;

  // The side of the square tiles changes are reported in.
  static constexpr int kTile = 8;

 private:
  // A row piece of opaque pixels; its indices follow the previous run's.
  struct Run {
    std::uint16_t x, y, length;
  };
  struct Frame {
    bool decoded = false;
    std::vector<Run> runs;
    std::vector<std::uint8_t> indices;
    // Each colour as the canvas holds it (red, green, blue, then alpha 255),
    // so a pixel is drawn with one store.
    std::array<std::uint32_t, 256> palette{};
    std::vector<PixelRect> tiles;  // what drawing the frame can change
  };

  void Decode(int index);
  // Draws frame index over the canvas; transparent pixels keep what is there.
  void DrawFrame(int index);

  const std::uint8_t* bytes_;
  std::size_t size_;
  GifLayout layout_;
  std::vector<Frame> frames_;
  Picture canvas_;
  Picture saved_;  // the canvas under the current frame, for disposal 3
  std::vector<PixelRect> changed_;
  int current_ = 0;
  int undecoded_ = 0;
  bool opaque_ = false;
  bool first_opaque_ = false;  // the canvas once frame 0 is drawn
};

}  // namespace zandor
