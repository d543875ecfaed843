// Frames of a GIF found by its blocks alone, and cut out as GIFs of their own.
#include "core/gif_frames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zandor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Taking ints lets one list mix characters, shifts and values above 127 without narrowing errors;
// each value must lie in 0 to 255, since the cast drops higher bits.
void Append(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}

// A 4 x 3 screen with a two-colour global table, a loop extension, then two
// 1 x 1 frames: the first with a control extension (delay 7, disposal 1) at
// (1, 2), the second with a comment between its control extension (delay 12,
// disposal 2) and its image, and a local colour table, at (3, 0).
Bytes TwoFrameGif() {
  // Offsets the tests rely on: the header and colour table fill bytes 0 to 18, the loop extension
  // 19 to 37, the first frame 38 to 60, the second 61 to 95, and the trailer is byte 96.
  Bytes b;
  Append(b, {'G', 'I', 'F', '8', '9', 'a', 4, 0, 3, 0, 0x80, 0, 0});
  Append(b, {0, 0, 0, 255, 255, 255});
  Append(b, {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  // The disposal sits in bits 2 to 4 of the packed byte, hence the shift; the delay follows as a
  // little-endian 16-bit count of hundredths of a second.
  Append(b, {0x21, 0xF9, 4, 1 << 2, 7, 0, 0, 0});
  // The image data is a real LZW stream: with code size 2 the codes start at three bits, and 0x44
  // 0x01 read from the low bit gives 4 (clear), 0 (the pixel) and 5 (end).
  Append(b, {0x2C, 1, 0, 2, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0});
  Append(b, {0x21, 0xF9, 4, 2 << 2, 12, 0, 0, 0});
  Append(b, {0x21, 0xFE, 2, 'h', 'i', 0});
  Append(b, {0x2C, 3, 0, 0, 0, 1, 0, 1, 0, 0x80, 9, 9, 9, 7, 7, 7, 2, 2, 0x44, 0x01, 0});
  Append(b, {0x3B});
  return b;
}

TEST(GifFrames, FindsEachFrameWithItsPlaceTimingAndBytes) {
  const Bytes gif = TwoFrameGif();
  const GifLayout layout = ScanGif(gif.data(), gif.size());
  EXPECT_EQ(layout.width, 4);
  EXPECT_EQ(layout.height, 3);
  EXPECT_EQ(layout.header_size, 19u);
  ASSERT_EQ(layout.frames.size(), 2u);
  const GifFrameInfo& a = layout.frames[0];
  EXPECT_EQ((std::vector<int>{a.left, a.top, a.width, a.height}), (std::vector<int>{1, 2, 1, 1}));
  EXPECT_EQ(a.delay_cs, 7u);
  EXPECT_EQ(a.disposal, 1u);
  EXPECT_EQ(gif[a.begin], 0x21) << "a frame starts at its control extension";
  EXPECT_EQ(gif[a.end], 0x21) << "and ends after its image data";
  const GifFrameInfo& b = layout.frames[1];
  EXPECT_EQ((std::vector<int>{b.left, b.top, b.width, b.height}), (std::vector<int>{3, 0, 1, 1}));
  EXPECT_EQ(b.delay_cs, 12u);
  EXPECT_EQ(b.disposal, 2u);
  // The second frame's range starts at its control extension, so the comment block before its
  // image belongs to the frame and is copied along with it.
  EXPECT_EQ(b.begin, a.end);
  EXPECT_EQ(b.end, gif.size() - 1) << "the trailer follows";
}

TEST(GifFrames, AFrameCutOutIsAOneFrameGifOfTheSameScreen) {
  const Bytes gif = TwoFrameGif();
  const GifLayout layout = ScanGif(gif.data(), gif.size());
  for (std::size_t i = 0; i < layout.frames.size(); ++i) {
    SCOPED_TRACE(i);
    // The call gets no buffer size, so the layout must come from a scan of these same bytes.
    const Bytes one = SingleFrameGif(gif.data(), layout, i);
    const GifLayout again = ScanGif(one.data(), one.size());
    EXPECT_EQ(again.width, 4);
    EXPECT_EQ(again.height, 3);
    ASSERT_EQ(again.frames.size(), 1u);
    const GifFrameInfo& f = again.frames[0];
    const GifFrameInfo& original = layout.frames[i];
    EXPECT_EQ((std::vector<unsigned>{f.delay_cs, f.disposal}),
              (std::vector<unsigned>{original.delay_cs, original.disposal}));
    // The offsets differ between the two files, so the frame's bytes are compared rather than its
    // positions.
    EXPECT_EQ(Bytes(one.begin() + static_cast<long>(f.begin), one.begin() + static_cast<long>(f.end)),
              Bytes(gif.begin() + static_cast<long>(original.begin), gif.begin() + static_cast<long>(original.end)));
    EXPECT_EQ(one.back(), 0x3B);
  }
}

TEST(GifFrames, RefusesWhatIsNoGifOrEndsInsideABlock) {
  const Bytes gif = TwoFrameGif();
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The PNG case has 14 bytes, one more than the 13 of a GIF signature and screen descriptor, so
  // its length alone does not get it refused. The cut at 16 falls within the colour table's bytes
  // 13 to 18.
  std::vector<Case> cases = {
      {"a PNG signature", Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H'}},
      {"shorter than a screen descriptor", Bytes(gif.begin(), gif.begin() + 10)},
      {"cut inside the colour table", Bytes(gif.begin(), gif.begin() + 16)},
      {"cut inside the first image", Bytes(gif.begin(), gif.begin() + 45)},
  };
  // The first 19 bytes are a complete header with its colour table, so the scan gets as far as
  // 0x42, which is no extension (0x21), image (0x2C) or trailer (0x3B).
  Bytes unknown(gif.begin(), gif.begin() + 19);
  unknown.push_back(0x42);
  cases.push_back({"an unknown block", unknown});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(ScanGif(c.bytes.data(), c.bytes.size()), GifFormatError);
  }
}

TEST(GifFrames, TheFirstPageAnimationCutsIntoItsFrames) {
  std::ifstream in(ZANDOR_SOURCE_DIR "/res/art/page1_background.gif", std::ios::binary);
  const Bytes gif{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(gif.empty());
  const GifLayout layout = ScanGif(gif.data(), gif.size());
  ASSERT_EQ(layout.frames.size(), 104u);
  std::size_t frame_bytes = 0;
  for (std::size_t i = 0; i < layout.frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layout.frames[i].delay_cs, i < 70 ? 7u : 6u);
    frame_bytes += layout.frames[i].end - layout.frames[i].begin;
    if (i > 0) {
      // Frames must not overlap; without this check an overlap and a gap of the same size could
      // cancel out in the byte sum below.
      EXPECT_GE(layout.frames[i].begin, layout.frames[i - 1].end);
    }
  }
  // Between the header and the trailer there is nothing but frames and the
  // loop extension (19 bytes).
  EXPECT_EQ(layout.header_size + 19 + frame_bytes + 1, gif.size());
}

}  // namespace
}  // namespace zandor
