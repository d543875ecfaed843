/*
 * Plays a GIF by composing its frames onto one RGBA canvas and reporting which rectangles changed.
 * The constructor scans the layout and draws frame 0; each Advance then disposes of the current
 * frame, draws the next and collects the changes. Frames are decoded once, into runs of visible
 * pixels with their palette indices, either ahead of time by DecodeAhead or when DrawFrame first
 * needs them. Since each frame builds on the canvas left by the one before, they must be drawn in
 * order.
 */
#include "core/gif_animation.h"

#include <algorithm>
#include <cstring>

#include "core/gif_decode.h"

namespace zandor {

namespace {

PixelRect RectOf(const GifFrameInfo& frame) {
  return PixelRect{frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
}

// Marked tiles of a canvas, a flag per tile, rows top-down.
struct TileMarks {
  // The tile counts round up, so a partial tile at the right or bottom edge has a flag of its own.
  static constexpr int kTile = GifAnimation::kTile;
  TileMarks(int w, int h)
      : width(w),
        height(h),
        columns((w + kTile - 1) / kTile),
        rows((h + kTile - 1) / kTile),
        marked(static_cast<std::size_t>(columns) * rows, false) {}
  std::vector<bool>::reference at(int tx, int ty) { return marked[static_cast<std::size_t>(ty) * columns + tx]; }

  // The marked tiles, each tile row's neighbours joined into one rectangle,
  // clipped to the canvas.
  std::vector<PixelRect> Joined() {
    std::vector<PixelRect> tiles;
    for (int ty = 0; ty < rows; ++ty) {
      for (int tx = 0; tx < columns;) {
        if (!at(tx, ty)) {
          ++tx;
          continue;
        }
        const int from = tx;
        while (tx < columns && at(tx, ty)) ++tx;
        // tx already stands one past the last marked tile, which makes it the exclusive right
        // edge. Clipping trims edge tiles that reach beyond the canvas.
        tiles.push_back(Intersect(PixelRect{from * kTile, ty * kTile, tx * kTile, (ty + 1) * kTile},
                                  PixelRect{0, 0, width, height}));
      }
    }
    return tiles;
  }

  int width, height, columns, rows;
  std::vector<bool> marked;
};

// The tiles a set of runs touches.
template <typename RunList>
std::vector<PixelRect> TilesOf(const RunList& runs, int width, int height) {
  // A run is one row high, so only its columns need a loop; the last pixel is x + length - 1,
  // which keeps a run ending on a tile border out of the next tile.
  TileMarks marks(width, height);
  for (const auto& run : runs)
    for (int tx = run.x / marks.kTile; tx <= (run.x + run.length - 1) / marks.kTile && tx < marks.columns; ++tx)
      marks.at(tx, run.y / marks.kTile) = true;
  return marks.Joined();
}

// The tiles where two pictures of one size differ.
std::vector<PixelRect> DifferingTiles(const Picture& a, const Picture& b) {
  TileMarks marks(a.width, a.height);
  for (int ty = 0; ty < marks.rows; ++ty)
    for (int tx = 0; tx < marks.columns; ++tx) {
      const int x = tx * marks.kTile;
      // The last column may be narrower than a tile, and comparing its full width would read into
      // the next row.
      const std::size_t bytes = static_cast<std::size_t>(std::min(x + marks.kTile, a.width) - x) * 4;
      // Stops at the first differing row, as one is enough to mark the tile.
      for (int y = ty * marks.kTile; y < std::min((ty + 1) * marks.kTile, a.height) && !marks.at(tx, ty); ++y)
        marks.at(tx, ty) = std::memcmp(a.Pixel(x, y), b.Pixel(x, y), bytes) != 0;
    }
  return marks.Joined();
}

}  // namespace

GifAnimation::GifAnimation(const void* bytes, std::size_t size)
    : bytes_(static_cast<const std::uint8_t*>(bytes)), size_(size) {
  layout_ = ScanGif(bytes_, size_);
  // The upper limit also keeps canvas positions within the 16-bit fields of Run.
  if (layout_.width == 0 || layout_.height == 0 || layout_.width > 32767 || layout_.height > 32767)
    throw GifFormatError("GIF: unusable size");
  if (layout_.frames.empty()) throw GifFormatError("GIF: no frames");
  frames_.resize(layout_.frames.size());
  undecoded_ = FrameCount();
  canvas_ = Picture::Blank(layout_.width, layout_.height);
  DrawFrame(0);
  // Drawn pixels get alpha 255 and untouched ones stay 0, so this finds whether frame 0 covers the
  // whole canvas. The result is kept because every pass starts again from that picture.
  first_opaque_ = true;
  for (std::size_t i = 3; i < canvas_.rgba.size() && first_opaque_; i += 4) first_opaque_ = canvas_.rgba[i] == 255;
  opaque_ = first_opaque_;
}

std::size_t GifAnimation::DecodedBytes() const {
  std::size_t total = 0;
  // Counts capacity, not size, to reflect the memory really held. The palette counts only once
  // decoded, though its array is part of Frame.
  for (const Frame& f : frames_)
    total += f.runs.capacity() * sizeof(Run) + f.indices.capacity() + f.tiles.capacity() * sizeof(PixelRect) +
             (f.decoded ? sizeof f.palette : 0);
  return total;
}

void GifAnimation::Decode(int index) {
  Frame& frame = frames_[static_cast<std::size_t>(index)];
  const GifFramePixels pixels = DecodeGifFrame(bytes_, size_, layout_, static_cast<std::size_t>(index));
  for (std::size_t i = 0; i < frame.palette.size(); ++i) {
    // Stored in the canvas's byte order, so drawing a pixel is a plain 4-byte copy on any
    // endianness.
    const std::uint8_t rgba[4] = {pixels.palette[i].r, pixels.palette[i].g, pixels.palette[i].b, 255};
    std::memcpy(&frame.palette[i], rgba, 4);
  }
  for (int y = 0; y < pixels.height; ++y) {
    const int cy = pixels.top + y;
    if (cy < 0 || cy >= canvas_.height) continue;
    const std::uint8_t* row = &pixels.indices[static_cast<std::size_t>(y) * pixels.width];
    for (int x = 0; x < pixels.width;) {
      const int cx = pixels.left + x;
      if (row[x] == pixels.transparent || cx >= canvas_.width) {
        ++x;
        continue;
      }
      const int from = x;
      // A run ends at a transparent pixel, the canvas edge or 0xFFFF pixels, the most its 16-bit
      // length can hold.
      while (x < pixels.width && row[x] != pixels.transparent && pixels.left + x < canvas_.width && x - from < 0xFFFF)
        ++x;
      frame.runs.push_back(Run{static_cast<std::uint16_t>(pixels.left + from), static_cast<std::uint16_t>(cy),
                               static_cast<std::uint16_t>(x - from)});
      // Indices of all runs lie back to back without offsets, so DrawFrame must walk the runs in
      // this same order.
      frame.indices.insert(frame.indices.end(), row + from, row + x);
    }
  }
  frame.runs.shrink_to_fit();
  frame.indices.shrink_to_fit();
  frame.tiles = TilesOf(frame.runs, canvas_.width, canvas_.height);
  frame.decoded = true;
  // Must happen once per frame; both callers test decoded before calling Decode.
  --undecoded_;
}

bool GifAnimation::DecodeAhead(int count) {
  // Starts with the frame shown next and wraps around, so the frames needed soonest come first.
  // Frames already decoded do not use up count.
  for (int step = 1; step <= FrameCount() && count > 0 && undecoded_ > 0; ++step) {
    const int index = (current_ + step) % FrameCount();
    if (frames_[static_cast<std::size_t>(index)].decoded) continue;
    Decode(index);
    --count;
  }
  return undecoded_ > 0;
}

void GifAnimation::DrawFrame(int index) {
  const GifFrameInfo& info = layout_.frames[static_cast<std::size_t>(index)];
  // Disposal 3 restores what was under the frame, so that area has to be saved before the frame is
  // drawn over it.
  if (info.disposal == 3) {
    const PixelRect rect = RectOf(info);
    saved_ = Picture::Blank(rect.right - rect.left, rect.bottom - rect.top);
    CopyFrame(canvas_, saved_, rect.left, rect.top, 0, 0, saved_.width, saved_.height);
  }
  Frame& frame = frames_[static_cast<std::size_t>(index)];
  if (!frame.decoded) Decode(index);
  const std::uint8_t* source = frame.indices.data();
  for (const Run& run : frame.runs) {
    std::uint8_t* d = canvas_.Pixel(run.x, run.y);
    for (int i = 0; i < run.length; ++i, d += 4) std::memcpy(d, &frame.palette[*source++], 4);
  }
}

const std::vector<PixelRect>& GifAnimation::Advance() {
  const GifFrameInfo& done = layout_.frames[static_cast<std::size_t>(current_)];
  const PixelRect canvas_rect{0, 0, canvas_.width, canvas_.height};
  changed_.clear();
  // Stays empty except when a pass restarts, and so also selects below how the changes are found.
  Picture last;
  // The last frame's own disposal is skipped, since the whole canvas is cleared anyway. A
  // single-frame GIF takes this path every time and reports no changes.
  if (current_ + 1 == FrameCount()) {
    // A new pass starts from an empty canvas, as the first one did; what
    // changed is found against the last frame's picture.
    last = canvas_;
    std::fill(canvas_.rgba.begin(), canvas_.rgba.end(), std::uint8_t{0});
    opaque_ = first_opaque_;
  } else if (done.disposal == 2) {
    const PixelRect rect = Intersect(RectOf(done), canvas_rect);
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w > 0 && h > 0) CopyFrame(Picture::Blank(w, h), canvas_, 0, 0, rect.left, rect.top, w, h);
    // The cleared area is transparent. Later frames might cover it, but opaque_ stays false until
    // the next pass.
    if (w > 0 && h > 0) opaque_ = false;
    changed_.push_back(rect);
  } else if (done.disposal == 3 && !saved_.Empty()) {
    const PixelRect rect = RectOf(done);
    CopyFrame(saved_, canvas_, 0, 0, rect.left, rect.top, saved_.width, saved_.height);
    opaque_ = false;  // what was under the frame need not have been opaque
    changed_.push_back(Intersect(rect, canvas_rect));
  }
  // Disposal above needs the old index and the drawing below the new one, so the step belongs
  // between them.
  current_ = (current_ + 1) % FrameCount();
  DrawFrame(current_);
  if (!last.Empty()) {
    // Clearing touched every pixel, but comparing the finished pictures reports only tiles that
    // really look different.
    changed_ = DifferingTiles(last, canvas_);
  } else {
    // The disposed area is already in changed_, so the new frame's tiles may overlap it.
    const std::vector<PixelRect>& tiles = frames_[static_cast<std::size_t>(current_)].tiles;
    changed_.insert(changed_.end(), tiles.begin(), tiles.end());
  }
  // A frame lying outside the canvas leaves an empty rectangle after clipping. The returned
  // reference is to changed_, which the next Advance overwrites.
  std::erase_if(changed_, [](const PixelRect& r) { return r.Empty(); });
  return changed_;
}

}  // namespace zandor
