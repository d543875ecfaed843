// Frames decoded by our own LZW reader: a frame whose codes define entries
// while they are used (long runs of one index), its transparent index and
// place, the same codes interlaced, a stream that ends early, broken codes,
// and an animation kept as the runs it draws.
#include "core/gif_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gif_animation.h"

namespace zandor {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// A 12 x 10 screen with a two-colour table, then one 9 x 8 frame at (2, 1)
// with transparent index 200, as tools/art/encode.py writes it: its first two
// rows are one run of index 7, so codes are used the moment they are made.
Bytes NineByEight() {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a', 12, 0, 10, 0, 0x80, 0, 0, 10, 20, 30, 40, 50, 60};
  const Bytes frame = FromHex(
      "21f904050500c8002c0200010009000800000835000f081c48b0e0400508172c40c6a02180870190051040b1804564060c1c54804c"
      "e182860c00200310a0244564c82c66d488ec4040003b");
  b.insert(b.end(), frame.begin(), frame.end());
  return b;
}

const Bytes kExpected = {7,  7,  7,  7,  7,  7,  7, 7,   7, 7, 7, 7, 7, 7, 7,   7,   7, 7, 10, 10, 10, 11, 11,  200,
                         12, 12, 12, 0,  0,  0,  1, 200, 1, 2, 2, 2, 5, 5, 5,   200, 6, 6, 7,  7,  7,  10, 10,  200,
                         11, 11, 11, 12, 12, 12, 0, 200, 0, 1, 1, 1, 2, 2, 200, 200, 5, 5, 6,  6,  6,  7,  200, 7};

TEST(GifDecode, AFrameGivesItsIndicesPlaceTransparencyAndColours) {
  const Bytes gif = NineByEight();
  const GifLayout layout = ScanGif(gif.data(), gif.size());
  const GifFramePixels f = DecodeGifFrame(gif.data(), gif.size(), layout, 0);
  EXPECT_EQ((std::vector<int>{f.left, f.top, f.width, f.height}), (std::vector<int>{2, 1, 9, 8}));
  EXPECT_EQ(f.transparent, 200);
  EXPECT_EQ(f.indices, kExpected);
  EXPECT_EQ(f.palette[1].r, 40);
  EXPECT_EQ(f.palette[1].b, 60);
}

TEST(GifDecode, InterlacedRowsArePutBackInOrder) {
  Bytes gif = NineByEight();
  const GifLayout layout = ScanGif(gif.data(), gif.size());
  // The same codes flagged interlaced: stored rows 0..7 are rows 0, 4, 2, 6, 1, 3, 5, 7.
  const std::size_t descriptor = layout.frames[0].begin + 8;
  ASSERT_EQ(gif[descriptor], 0x2C);
  gif[descriptor + 9] |= 0x40;
  const GifFramePixels f = DecodeGifFrame(gif.data(), gif.size(), layout, 0);
  const int order[] = {0, 4, 2, 6, 1, 3, 5, 7};
  for (int stored = 0; stored < 8; ++stored)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(f.indices[order[stored] * 9 + x], kExpected[stored * 9 + x]) << stored << "," << x;
}

TEST(GifDecode, BrokenStreams) {
  const Bytes gif = NineByEight();
  const GifLayout layout = ScanGif(gif.data(), gif.size());
  const std::size_t data = layout.frames[0].begin + 8 + 10 + 1;  // the first sub-block's length
  {
    // One sub-block cut to four bytes: what was read stays, the rest is transparent.
    Bytes cut = gif;
    cut[data] = 4;
    cut[data + 5] = 0;
    const GifFramePixels f = DecodeGifFrame(cut.data(), cut.size(), layout, 0);
    EXPECT_EQ(f.indices[0], 7);
    EXPECT_EQ(f.indices.back(), 200);
  }
  {
    // A first code that is no colour: clear (256), then 300.
    Bytes bad = gif;
    bad[data + 1] = 0x00;
    bad[data + 2] = 0x59;  // 9-bit codes: 256 | 300 << 9
    bad[data + 3] = 0x02;
    EXPECT_THROW(DecodeGifFrame(bad.data(), bad.size(), layout, 0), GifFormatError);
  }
  {
    // A code size beyond 8 bits.
    Bytes bad = gif;
    bad[data - 1] = 11;
    EXPECT_THROW(DecodeGifFrame(bad.data(), bad.size(), layout, 0), GifFormatError);
  }
  {
    // The file ends inside the frame.
    const Bytes cut(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(data + 3));
    EXPECT_THROW(DecodeGifFrame(cut.data(), cut.size(), layout, 0), GifFormatError);
  }
}

TEST(GifAnimation, DrawsOnlyOpaquePixelsAndReportsTheirTiles) {
  const Bytes gif = NineByEight();
  GifAnimation animation(gif.data(), gif.size());
  const Picture& canvas = animation.Canvas();
  EXPECT_EQ(canvas.width, 12);
  EXPECT_EQ(canvas.Pixel(0, 0)[3], 0) << "outside the frame";
  EXPECT_EQ(canvas.Pixel(2 + 5, 1 + 2)[3], 0) << "the transparent index";
  EXPECT_FALSE(animation.Opaque()) << "what the frame leaves transparent";
  const std::uint8_t* p = canvas.Pixel(2 + 3, 1 + 3);  // index 1
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{40, 50, 60, 255}));
  const std::uint8_t* q = canvas.Pixel(2 + 0, 1 + 3);  // index 0
  EXPECT_EQ((std::vector<int>{q[0], q[1], q[2], q[3]}), (std::vector<int>{10, 20, 30, 255}));
  // One frame: each pass starts again from an empty canvas and draws the
  // same picture, so no tile changed.
  const std::vector<std::uint8_t> before = canvas.rgba;
  EXPECT_TRUE(animation.Advance().empty());
  EXPECT_EQ(animation.Canvas().rgba, before);
}

}  // namespace
}  // namespace zandor
