// The halo's mask, blur and blend, to the bit.
#include "core/halo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zandor {
namespace {

constexpr Rgb kWhite{255, 255, 255};

// A w x h surface in memory row order, every pixel the given colour, fourth
// byte 0xAB so a test sees whether anything wrote it.
struct Surface {
  Surface(int w, int h, Rgb c) : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * 4) {
    for (int i = 0; i < h; ++i)
      for (int x = 0; x < w; ++x) Set(i, x, c);
  }
  std::uint8_t* Px(int row, int x) { return bytes.data() + (static_cast<std::size_t>(row) * width + x) * 4; }
  void Set(int row, int x, Rgb c) {
    std::uint8_t* p = Px(row, x);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
    p[3] = 0xAB;
  }
  std::uint8_t* bits() { return bytes.data(); }
  int stride() const { return width * 4; }
  int width;
  int height;
  std::vector<std::uint8_t> bytes;
};

TEST(HaloMask, OnePassOverASingleMarkedCellGivesTheKnownSpread) {
  Surface s(7, 7, kWhite);
  s.Set(3, 3, Rgb{0, 0, 0});
  HaloMask mask(7, 7);
  mask.Pass(s.bits(), s.stride(), kWhite);
  // Rows in memory order, columns left to right, relative to the marked cell.
  const int expected[4][4] = {{0, 63, 15, 3}, {63, 31, 11, 3}, {15, 11, 5, 2}, {3, 3, 2, 1}};
  for (int row = -1; row <= 7; ++row) {
    for (int column = -1; column <= 7; ++column) {
      const int dr = row - 3;
      const int dc = column - 3;
      const bool listed = dr >= -1 && dr <= 2 && dc >= -1 && dc <= 2;
      EXPECT_EQ(mask.Cell(row, column), listed ? expected[dr + 1][dc + 1] : 0) << row << "," << column;
    }
  }
}

TEST(HaloMask, LaterPassesMarkAgainOverTheBlurredMask) {
  Surface s(7, 7, kWhite);
  s.Set(3, 3, Rgb{0, 0, 0});
  HaloMask mask(7, 7);
  mask.Pass(s.bits(), s.stride(), kWhite);
  mask.Pass(s.bits(), s.stride(), kWhite);
  EXPECT_EQ(mask.Cell(2, 3), 79);
  EXPECT_EQ(mask.Cell(3, 2), 79);
  EXPECT_EQ(mask.Cell(3, 3), 45);
  EXPECT_EQ(mask.Cell(3, 4), 19);
  EXPECT_EQ(mask.Cell(1, 3), 15);
  EXPECT_EQ(mask.Cell(6, 4), 1);
}

TEST(HaloMask, MarksOnlyPixelsWhoseColourDiffersFromTheHalo) {
  Surface s(5, 3, Rgb{10, 20, 30});
  s.Px(1, 1)[3] = 0;   // only the fourth byte differs: not text
  s.Px(1, 3)[0] = 31;  // only blue differs: text
  HaloMask mask(5, 3);
  mask.Pass(s.bits(), s.stride(), Rgb{10, 20, 30});
  EXPECT_EQ(mask.Cell(0, 1), 0);
  EXPECT_EQ(mask.Cell(0, 3), 63) << "the cell below the marked one in memory order";
}

TEST(HaloMask, TheBorderStaysClearSoTheHaloEndsAtTheEdge) {
  Surface s(3, 3, kWhite);
  for (int i = 0; i < 3; ++i)
    for (int x = 0; x < 3; ++x) s.Set(i, x, Rgb{0, 0, 0});
  HaloMask mask(3, 3);
  mask.Pass(s.bits(), s.stride(), kWhite);
  for (int k = -1; k <= 3; ++k) {
    EXPECT_EQ(mask.Cell(-1, k), 0);
    EXPECT_EQ(mask.Cell(3, k), 0);
    EXPECT_EQ(mask.Cell(k, -1), 0);
    EXPECT_EQ(mask.Cell(k, 3), 0);
  }
  // The first cell sums border, border, an unvisited 255 and a 255.
  EXPECT_EQ(mask.Cell(0, 0), (0 + 255 + 0 + 255) >> 2);
}

TEST(HaloMask, BlendDividesBy256AndLeavesTheFourthByte) {
  struct Case {
    int mask_value_row;  // a cell of the single-cell spread, by its row offset
    int mask_value_column;
    int strength;
    Rgb background;
    Rgb halo;
    Rgb expected;
  };
  // Cell values after one pass: (0,0) 31, (-1,0) 63, (+3,+3) 0.
  const Case cases[] = {
      {3, 3, 160, {255, 100, 0}, {255, 255, 255}, {254, 99, 0}},     // a = 0: (c x 255) >> 8
      {3, 3, 160, {1, 2, 3}, {0, 0, 0}, {0, 1, 2}},                  // a = 0 again, small values
      {-1, 0, 160, {0, 100, 200}, {255, 255, 255}, {38, 123, 207}},  // m 63: a = 39
      {0, 0, 160, {0, 0, 0}, {255, 0, 128}, {18, 0, 9}},             // m 31: a = 19
      {-1, 0, 256, {0, 0, 0}, {255, 255, 255}, {62, 62, 62}},        // m 63: a = 63
      {-1, 0, 1000, {0, 0, 0}, {255, 255, 255}, {62, 62, 62}},       // beyond the 0-256 scale: 256
  };
  for (const Case& c : cases) {
    Surface s(7, 7, kWhite);
    s.Set(3, 3, Rgb{0, 0, 0});
    HaloMask mask(7, 7);
    mask.Pass(s.bits(), s.stride(), kWhite);
    const int row = 3 + c.mask_value_row;
    const int column = 3 + c.mask_value_column;
    s.Set(row, column, c.background);
    mask.Blend(s.bits(), s.stride(), c.strength, c.halo);
    const std::uint8_t* p = s.Px(row, column);
    EXPECT_EQ(p[2], c.expected.r) << row << "," << column << " strength " << c.strength;
    EXPECT_EQ(p[1], c.expected.g);
    EXPECT_EQ(p[0], c.expected.b);
    EXPECT_EQ(p[3], 0xAB) << "the fourth byte is not touched";
  }
}

}  // namespace
}  // namespace zandor
