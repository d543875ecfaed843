/*
 * Finds where each frame of a GIF lies by stepping from block to block, and cuts single frames out
 * by those offsets. ScanGif moves a bounds-checked Cursor over the file, gathering control values
 * in a pending frame until its image completes it. SingleFrameGif relies on the offsets, so it
 * must be given the same bytes that were scanned.
 */
#include "core/gif_frames.h"

#include <cstring>

namespace zandor {

namespace {

class Cursor {
 public:
  Cursor(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  std::size_t at() const { return at_; }
  bool done() const { return at_ >= size_; }
  std::uint8_t Byte(std::size_t offset = 0) const {
    Need(offset + 1);
    return bytes_[at_ + offset];
  }
  unsigned U16(std::size_t offset) const { return Byte(offset) | (Byte(offset + 1) << 8); }
  void Skip(std::size_t count) {
    Need(count);
    at_ += count;
  }
  // Data sub-blocks up to and including their empty terminator.
  void SkipSubBlocks() {
    while (const std::uint8_t length = Byte()) Skip(1 + std::size_t{length});
    Skip(1);
  }

 private:
  void Need(std::size_t count) const {
    // at_ never passes size_, because Skip checks before it moves, so the subtraction cannot wrap.
    if (count > size_ - at_) throw GifFormatError("GIF: the file ends inside a block");
  }

  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Three bytes a colour: flags 0x87 give 3 << 8 = 768 bytes, for 256 colours.
std::size_t ColourTableSize(std::uint8_t flags) { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0; }

}  // namespace

GifLayout ScanGif(const std::uint8_t* bytes, std::size_t size) {
  if (size < 13 || (std::memcmp(bytes, "GIF87a", 6) != 0 && std::memcmp(bytes, "GIF89a", 6) != 0))
    throw GifFormatError("GIF: not a GIF file");
  GifLayout layout;
  Cursor c(bytes, size);
  layout.width = static_cast<int>(c.U16(6));
  layout.height = static_cast<int>(c.U16(8));
  c.Skip(13 + ColourTableSize(c.Byte(10)));
  layout.header_size = c.at();

  GifFrameInfo next;
  bool has_control = false;
  while (!c.done()) {
    const std::uint8_t kind = c.Byte();
    if (kind == 0x3B) break;
    if (kind == 0x21) {
      const bool control = c.Byte(1) == 0xF9;
      if (control) {
        // A control extension belongs to the image that follows it.
        next.begin = c.at();
        has_control = true;
        // Disposal is held in bits 2 to 4: flags 0x09 give 2, the low bit being the transparency
        // flag.
        next.disposal = (c.Byte(3) >> 2) & 7;
        next.delay_cs = c.U16(4);
      }
      c.Skip(2);
      c.SkipSubBlocks();
    } else if (kind == 0x2C) {
      // With a control extension, begin already points at it and must stay there, or the frame's
      // bytes would lose its delay and transparency.
      if (!has_control) next.begin = c.at();
      next.left = static_cast<int>(c.U16(1));
      next.top = static_cast<int>(c.U16(3));
      next.width = static_cast<int>(c.U16(5));
      next.height = static_cast<int>(c.U16(7));
      c.Skip(10 + ColourTableSize(c.Byte(9)) + 1);  // the last byte: LZW minimum code size
      c.SkipSubBlocks();
      next.end = c.at();
      layout.frames.push_back(next);
      // Control values count for one image only; without this reset the next image would inherit
      // them.
      next = GifFrameInfo{};
      has_control = false;
    } else {
      throw GifFormatError("GIF: unknown block");
    }
  }
  return layout;
}

std::vector<std::uint8_t> SingleFrameGif(const std::uint8_t* bytes, const GifLayout& layout, std::size_t index) {
  const GifFrameInfo& frame = layout.frames.at(index);
  std::vector<std::uint8_t> out;
  out.reserve(layout.header_size + (frame.end - frame.begin) + 1);
  out.insert(out.end(), bytes, bytes + layout.header_size);
  out.insert(out.end(), bytes + frame.begin, bytes + frame.end);
  out.push_back(0x3B);
  return out;
}

}  // namespace zandor
