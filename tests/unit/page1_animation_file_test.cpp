// The checked-in animated first page, read block by block: the frame count,
// delays, disposal and loop the wizard's timing relies on, frames inside the
// page, and a size that keeps the installer small.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The -1 stays where no graphic control block came before the image; a file cannot give it, as a
// delay read is 0 to 65535 and a disposal 0 to 7. Delays are in hundredths of a second.
struct GifFrame {
  int delay = -1;
  int disposal = -1;
  bool transparent = false;
  int left = 0, top = 0, width = 0, height = 0;
};

struct Gif {
  int width = 0, height = 0;
  int loop_count = -1;  // -1: no NETSCAPE2.0 extension
  bool loop_before_first_frame = false;
  bool trailer = false;
  std::vector<GifFrame> frames;
};

// Lowest byte first: A8 02 is 680. The casts keep bytes from 0x80 up from turning negative, and
// at() throws when the file ends too soon.
int U16(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b.at(at)) | (static_cast<std::uint8_t>(b.at(at + 1)) << 8);
}

// Skips data sub-blocks from `at`; returns the offset after the terminator.
std::size_t SkipSubBlocks(const std::string& b, std::size_t at) {
  while (const auto n = static_cast<std::uint8_t>(b.at(at))) at += n + 1;
  return at + 1;
}

// Throws std::out_of_range if the file ends inside a block.
Gif ReadGif(const std::string& b) {
  Gif gif;
  if (b.compare(0, 6, "GIF89a") != 0) throw std::runtime_error("not GIF89a");
  gif.width = U16(b, 6);
  gif.height = U16(b, 8);
  const auto flags = static_cast<std::uint8_t>(b.at(10));
  std::size_t at = 13;
  // Skips the global colour table, which has 3 bytes for each of 2 to 256 colours: a low field of
  // 7 gives 3 << 8 = 768 bytes.
  if (flags & 0x80) at += 3u << ((flags & 7) + 1);
  // Collects the control block's values until the image they belong to is read, then is reset so
  // that they do not carry over to a later frame.
  GifFrame next;
  while (at < b.size()) {
    const auto kind = static_cast<std::uint8_t>(b.at(at));
    if (kind == 0x3B) {
      gif.trailer = true;
      break;
    }
    if (kind == 0x21 && static_cast<std::uint8_t>(b.at(at + 1)) == 0xF9) {
      const auto packed = static_cast<std::uint8_t>(b.at(at + 3));
      next.disposal = (packed >> 2) & 7;
      next.transparent = packed & 1;
      next.delay = U16(b, at + 4);
      at = SkipSubBlocks(b, at + 2);
    } else if (kind == 0x21 && static_cast<std::uint8_t>(b.at(at + 1)) == 0xFF) {
      // A length byte stands between the label and the name, so the name starts at 3 and its
      // sub-block at 14: length 3, id 1, then the loop count in two bytes.
      if (b.compare(at + 3, 11, "NETSCAPE2.0") == 0 && b.at(at + 14) == 3 && b.at(at + 15) == 1) {
        gif.loop_count = U16(b, at + 16);
        gif.loop_before_first_frame = gif.frames.empty();
      }
      at = SkipSubBlocks(b, at + 2);
    } else if (kind == 0x21) {
      at = SkipSubBlocks(b, at + 2);
    } else if (kind == 0x2C) {
      next.left = U16(b, at + 1);
      next.top = U16(b, at + 3);
      next.width = U16(b, at + 5);
      next.height = U16(b, at + 7);
      const auto image_flags = static_cast<std::uint8_t>(b.at(at + 9));
      at += 10;
      if (image_flags & 0x80) at += 3u << ((image_flags & 7) + 1);
      at = SkipSubBlocks(b, at + 1);  // after the LZW minimum code size
      gif.frames.push_back(next);
      next = GifFrame{};
    } else {
      // The length of an unknown block cannot be told, so there is no way to find the next one.
      throw std::runtime_error("unknown block");
    }
  }
  return gif;
}

// A file that cannot be opened gives an empty string, which the test's first ASSERT catches.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Page1Animation, HasItsFramesDelaysLoopAndSize) {
  const std::string bytes = ReadFile(ZANDOR_SOURCE_DIR "/res/art/page1_background.gif");
  ASSERT_FALSE(bytes.empty());
  EXPECT_LT(bytes.size(), 1536u * 1024u) << "keep the installer small";
  const Gif gif = ReadGif(bytes);
  EXPECT_EQ(gif.width, 680);
  EXPECT_EQ(gif.height, 480);
  EXPECT_EQ(gif.loop_count, 0) << "0 loops forever";
  EXPECT_TRUE(gif.loop_before_first_frame);
  EXPECT_TRUE(gif.trailer);
  ASSERT_EQ(gif.frames.size(), 104u);
  for (std::size_t i = 0; i < gif.frames.size(); ++i) {
    const GifFrame& f = gif.frames[i];
    SCOPED_TRACE(i);
    // 70 frames of 7 and 34 of 6 make 694 hundredths, so one round takes 6.94 seconds.
    EXPECT_EQ(f.delay, i < 70 ? 7 : 6);
    EXPECT_EQ(f.disposal, 1) << "each frame stays for the next to draw over";
    EXPECT_GT(f.width, 0);
    EXPECT_GT(f.height, 0);
    EXPECT_LE(f.left + f.width, 680);
    EXPECT_LE(f.top + f.height, 480);
  }
  const GifFrame& first = gif.frames.front();
  EXPECT_TRUE(first.left == 0 && first.top == 0 && first.width == 680 && first.height == 480 && !first.transparent)
      << "the first frame repaints the whole page, also when the loop starts again";
}

}  // namespace
