// Strip frame copying, cropping, colour-only copies, scaling and alpha
// blending into a 32-bit buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/picture.h"
#include "core/pixel_view.h"

namespace zandor {
namespace {

// Every pixel says where it came from: red = x, green = y, blue 7, alpha 200.
Picture Numbered(int w, int h) {
  // The row loops are outside, but the values depend only on x and y. Both casts keep the low
  // eight bits, so a picture wider than 256 repeats its red values: x = 268 is stored as 12.
  Picture p = Picture::Blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = p.Pixel(x, y);
      px[0] = static_cast<std::uint8_t>(x);
      px[1] = static_cast<std::uint8_t>(y);
      px[2] = 7;
      px[3] = 200;
    }
  return p;
}

// The bytes are compared with the full ints sx and sy, so this can only hold for source positions
// up to 255. Tests on wider pictures have to cast the expected value themselves.
bool IsFrom(const Picture& d, int x, int y, int sx, int sy) {
  const std::uint8_t* px = d.Pixel(x, y);
  return px[0] == sx && px[1] == sy && px[2] == 7 && px[3] == 200;
}
// Checks all four bytes for zero, the state the tests expect of a pixel in a Blank picture that no
// copy has reached. A numbered pixel can't pass for a clear one, since its blue is 7 and its alpha
// 200.
bool IsClear(const Picture& d, int x, int y) {
  const std::uint8_t* px = d.Pixel(x, y);
  return px[0] == 0 && px[1] == 0 && px[2] == 0 && px[3] == 0;
}

TEST(CopyFrame, CopiesTheBlockAndStopsAtEitherPicturesEdge) {
  struct Case {
    const char* what;
    int sw, sh, dw, dh, sx, sy, dx, dy, w, h;
  };
  // Columns are source size, destination size, source origin, destination origin and block size.
  // In the last row the origin -2,-1 shifts the block: destination (2,1) gets source (0,0), while
  // column 0, column 1 and row 0 stay clear.
  const Case cases[] = {
      {"inside both", 40, 20, 10, 10, 12, 3, 1, 2, 5, 4},
      {"strip frame wider than the button keeps nothing past its right edge", 100, 12, 20, 10, 25, 0, 0, 0, 25, 10},
      {"source ends first: the destination's rest stays clear", 100, 6, 20, 10, 75, 0, 0, 0, 25, 10},
      {"destination origin inside, block past the corner", 30, 30, 10, 10, 0, 0, 6, 7, 10, 10},
      {"block starts past the source's right edge", 10, 10, 10, 10, 12, 0, 0, 0, 5, 5},
      {"negative origins are skipped, not read", 20, 20, 10, 10, -2, -1, 0, 0, 6, 6},
  };
  for (const Case& c : cases) {
    const Picture s = Numbered(c.sw, c.sh);
    Picture d = Picture::Blank(c.dw, c.dh);
    CopyFrame(s, d, c.sx, c.sy, c.dx, c.dy, c.w, c.h);
    // Every destination pixel is visited, not just the block, so a write outside it fails too. A
    // pixel must hold its source pixel where block and source overlap and be clear elsewhere. In
    // the first case (1,2) comes from (12,3) and (5,5) from (16,6), while (6,5) is past the block.
    for (int y = 0; y < c.dh; ++y) {
      for (int x = 0; x < c.dw; ++x) {
        const int sx = c.sx + (x - c.dx);
        const int sy = c.sy + (y - c.dy);
        const bool in_block = x >= c.dx && x < c.dx + c.w && y >= c.dy && y < c.dy + c.h;
        const bool in_source = sx >= 0 && sx < c.sw && sy >= 0 && sy < c.sh;
        if (in_block && in_source)
          EXPECT_TRUE(IsFrom(d, x, y, sx, sy)) << c.what << " at " << x << "," << y;
        else
          EXPECT_TRUE(IsClear(d, x, y)) << c.what << " at " << x << "," << y;
      }
    }
  }
}

TEST(CopyFrame, AStripButtonShowsItsStateFrameAndNeverTheStripsBottomRows) {
  // A 1072 x 72 strip on a 270 x 68 button: frames are 268 wide.
  const Picture strip = Numbered(1072, 72);
  for (int state = 0; state < 4; ++state) {
    Picture button = Picture::Blank(270, 68);
    CopyFrame(strip, button, state * 268, 0, 0, 0, 268, 68);
    // The cast repeats the wrap in Numbered: the frames start at 0, 268, 536 and 804, which read
    // as 0, 12, 24 and 36. These differ, so a wrong frame is noticed.
    EXPECT_EQ(button.Pixel(0, 0)[0], static_cast<std::uint8_t>(state * 268));
    EXPECT_EQ(button.Pixel(267, 67)[0], static_cast<std::uint8_t>(state * 268 + 267));
    EXPECT_EQ(button.Pixel(267, 67)[1], 67);
    // The button is two pixels wider than a frame. Columns 268 and 269 must stay clear rather than
    // show the start of the next frame.
    EXPECT_TRUE(IsClear(button, 268, 10));
    EXPECT_TRUE(IsClear(button, 269, 67));
  }
}

TEST(Crop, KeepsTheTopLeftPartAndClampsToThePicture) {
  const Picture p = Numbered(8, 4);
  // The requested height of 10 exceeds the picture's 4 rows and is cut to 4, while the width of 3
  // fits and is kept.
  const Picture c = Crop(p, 3, 10);
  ASSERT_EQ(c.width, 3);
  ASSERT_EQ(c.height, 4);
  EXPECT_TRUE(IsFrom(c, 2, 3, 2, 3));
  EXPECT_TRUE(Crop(p, 0, 4).Empty()) << "a frame of width 0 is no picture";
}

TEST(CopyColour, TakesTheColourOfOneFrameAndKeepsTheDestinationsAlpha) {
  Picture strip = Numbered(8, 2);
  strip.Pixel(0, 0)[3] = 0;  // the first frame's alpha differs from the other frames'
  Picture frame = Crop(strip, 2, 2);
  // Frame 2 starts at x = 4. Its own alpha there is 200, so finding 0 at (0,0) afterwards shows
  // that the alpha stayed from the crop while red changed from 0 to 4.
  CopyColour(strip, frame, 4, 0, 2, 2);
  EXPECT_EQ(frame.Pixel(0, 0)[0], 4);
  EXPECT_EQ(frame.Pixel(0, 0)[3], 0);
  EXPECT_EQ(frame.Pixel(1, 1)[0], 5);
  EXPECT_EQ(frame.Pixel(1, 1)[1], 1);
  EXPECT_EQ(frame.Pixel(1, 1)[3], 200);
}

// A 32-bit pixel buffer with its view, filled with one colour. The view points into bytes, so the
// vector must not be resized, and a copied Buffer would have a view into the original's bytes.
struct Buffer {
  Buffer(int w, int h, Rgb c) : bytes(static_cast<std::size_t>(w) * h * 4) {
    view = PixelView{bytes.data(), w, h, w * 4};
    FillPixels(view, view.Bounds(), c);
    // Marks the fourth byte of each pixel after the fill, so the mark stands whatever the fill put
    // there. The value is none of the alphas blended below, which makes an alpha written into the
    // buffer visible.
    for (std::size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 0x5A;
  }
  // The buffer keeps blue first and red third, the reverse of a Picture's order, so the bytes are
  // swapped back here.
  Rgb At(int x, int y) const {
    const std::uint8_t* p = view.Pixel(x, y);
    return Rgb{p[2], p[1], p[0]};
  }
  std::vector<std::uint8_t> bytes;
  PixelView view;
};

bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(BlendPicture, MixesByAlphaWithinTheClipOnly) {
  Picture p = Picture::Blank(3, 1);
  // One colour at full, about half and zero alpha, in the Picture's order of red, green, blue,
  // alpha.
  const std::uint8_t pixels[] = {200, 100, 0, 255, 200, 100, 0, 128, 200, 100, 0, 0};
  std::copy(std::begin(pixels), std::end(pixels), p.rgba.begin());
  Buffer b(6, 3, Rgb{0, 50, 255});
  BlendPicture(b.view, p, 1, 1, PixelRect{0, 0, 6, 3});
  // The inner parentheses keep the commas inside the braces from being taken as separate macro
  // arguments. At alpha 128 below, green is (100 x 128 + 50 x 127 + 127) / 255 = 75, rounded down.
  EXPECT_TRUE((b.At(1, 1) == Rgb{200, 100, 0})) << "alpha 255 puts the picture's colour";
  EXPECT_TRUE((b.At(2, 1) == Rgb{100, 75, 127})) << "alpha 128: (p x 128 + b x 127 + 127) / 255";
  EXPECT_TRUE((b.At(3, 1) == Rgb{0, 50, 255})) << "alpha 0 leaves the buffer";
  EXPECT_TRUE((b.At(1, 0) == Rgb{0, 50, 255}));
  EXPECT_EQ(b.view.Pixel(1, 1)[3], 0x5A) << "the fourth byte is kept";

  Buffer clipped(6, 3, Rgb{0, 0, 0});
  // The picture would cover x = 4 to 6, but the clip's right edge 5 is exclusive, so only its
  // first pixel lands. Drawn without the clip, (5,0) would become 100, 50, 0 instead of staying
  // black.
  BlendPicture(clipped.view, p, 4, 0, PixelRect{0, 0, 5, 3});
  EXPECT_TRUE((clipped.At(4, 0) == Rgb{200, 100, 0}));
  EXPECT_TRUE((clipped.At(5, 0) == Rgb{0, 0, 0})) << "outside the clip";
  BlendPicture(clipped.view, p, -1, -1, clipped.view.Bounds());  // off the buffer: nothing to do, nothing read
  // Only the picture's first, opaque pixel falls on the buffer's bottom right corner; the other
  // two lie past the right edge.
  BlendPicture(clipped.view, p, 5, 2, clipped.view.Bounds());
  EXPECT_TRUE((clipped.At(5, 2) == Rgb{200, 100, 0}));
}

// One row of opaque pixels whose red values are given.
Picture RedRow(std::vector<std::uint8_t> reds) {
  Picture p = Picture::Blank(static_cast<int>(reds.size()), 1);
  for (std::size_t i = 0; i < reds.size(); ++i) {
    // With a single row, pixel i starts at byte i * 4. Full alpha on each pixel gives them equal
    // weight, so the expected reds depend on position alone.
    p.rgba[i * 4] = reds[i];
    p.rgba[i * 4 + 3] = 255;
  }
  return p;
}

std::vector<int> Reds(const Picture& p) {
  std::vector<int> reds;
  for (int x = 0; x < p.width; ++x) reds.push_back(p.Pixel(x, 0)[0]);
  return reds;
}

// Shrinking weighs source pixels by how much of them a new pixel covers: from 4 to 3 each covers
// 4/3, so the first is 0 x 3/4 + 120 x 1/4 = 30. Growing from 2 to 4 puts the new centres at
// -0.25, 0.25, 0.75 and 1.25, which gives 0, 50, 150 and 200.
TEST(ScalePicture, ShrinksByCoverAndGrowsBetweenNeighbours) {
  const struct {
    std::vector<std::uint8_t> from;
    int to;
    std::vector<int> expected;
  } cases[] = {
      {{0, 100, 200, 40}, 2, {50, 120}},       // half: pairs averaged
      {{0, 120, 240, 60}, 3, {30, 180, 105}},  // 2x art to 1.5x: 3/4 + 1/4, 1/2 + 1/2, 1/4 + 3/4
      {{0, 200}, 4, {0, 50, 150, 200}},        // double: the ends held, between them interpolated
      {{10, 20, 30}, 3, {10, 20, 30}},         // same size: as it was
  };
  for (const auto& c : cases) {
    const Picture scaled = ScalePicture(RedRow(c.from), c.to, 1);
    EXPECT_EQ(Reds(scaled), c.expected) << "from " << c.from.size() << " to " << c.to;
    for (int x = 0; x < scaled.width; ++x) EXPECT_EQ(scaled.Pixel(x, 0)[3], 255);
  }
}

TEST(ScalePicture, ATransparentPixelLendsNoColour) {
  // A white opaque pixel beside a transparent black one: the half-size pixel
  // is white at half alpha, not grey.
  Picture p = Picture::Blank(2, 2);
  for (int y = 0; y < 2; ++y) {
    std::uint8_t* white = p.Pixel(0, y);
    white[0] = white[1] = white[2] = white[3] = 255;
  }
  // Two of the four pixels are opaque, so alpha is 510 / 4 = 127.5, rounded to 128. Averaging
  // colour without weighing it by alpha would give about 128 instead of 255.
  const Picture half = ScalePicture(p, 1, 1);
  const std::uint8_t* px = half.Pixel(0, 0);
  EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{255, 255, 255, 128}));
}

TEST(StretchBlendPicture, DrawsTheScaledPictureInsideTheClipOnly) {
  Picture p = Picture::Blank(2, 2);
  const std::uint8_t pixels[] = {0, 0, 0, 255, 200, 40, 0, 255, 100, 100, 100, 255, 0, 240, 80, 128};
  std::copy(std::begin(pixels), std::end(pixels), p.rgba.begin());
  Buffer stretched(6, 6, Rgb{9, 9, 9});
  // The target's edges 1 and 5 make it 4 x 4, and the clip cuts through it at x = 3. The clip must
  // not change the scale: columns 1 and 2 have to look as they would in the whole stretched
  // picture.
  StretchBlendPicture(stretched.view, p, PixelRect{1, 1, 5, 5}, PixelRect{0, 0, 3, 6});
  Buffer expected(6, 6, Rgb{9, 9, 9});
  // Scaling first and blending afterwards gives the reference that the one-step call must match
  // pixel for pixel.
  BlendPicture(expected.view, ScalePicture(p, 4, 4), 1, 1, PixelRect{0, 0, 3, 6});
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_TRUE(stretched.At(x, y) == expected.At(x, y)) << x << "," << y;
      // Comparing the two buffers would miss a clip that both ways ignored alike, so the untouched
      // part is also checked against the fill colour.
      if (x >= 3) {
        EXPECT_TRUE((stretched.At(x, y) == Rgb{9, 9, 9})) << "outside the clip " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace zandor
