// The halo text renderer on real GDI surfaces.
#include <gtest/gtest.h>

#include <cstring>

#include "ui/halo_text.h"
#include "ui_harness.h"

namespace zandor {
namespace {

using test::FilledBuffer;
using test::PixelAt;
using test::SameColour;
using ui::DrawHaloText;
using ui::THaloStyle;

TEST(InitBitmapInfo, FillsAll44BytesAsABottomUpHeader) {
  BITMAPINFO info;
  // Filled with a pattern first, so that a byte the function fails to write shows up in the
  // comparison. The 44 bytes are the 40-byte header and one colour entry.
  std::memset(&info, 0xCC, sizeof info);
  ui::InitBitmapInfo(info, 10, 7, 32);
  ASSERT_EQ(sizeof info, 44u);
  BITMAPINFO want{};
  want.bmiHeader.biSize = 40;
  want.bmiHeader.biWidth = 10;
  // A positive height means that the rows are stored bottom-up.
  want.bmiHeader.biHeight = 7;
  want.bmiHeader.biPlanes = 1;
  want.bmiHeader.biBitCount = 32;
  want.bmiHeader.biCompression = BI_RGB;
  want.bmiHeader.biSizeImage = 10 * 7 * 4;
  EXPECT_EQ(std::memcmp(&info, &want, sizeof info), 0);
}

TEST(TDIBInfo, MakesABottomUpSurfaceOrNothing) {
  ui::TDIBInfo dib;
  // No width, no height and a negative width are each refused without leaving a device context;
  // the same object must then still be able to make a surface.
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 3}}) {
    EXPECT_FALSE(dib.CreateSurface(nullptr, w, h)) << w << " x " << h;
    EXPECT_EQ(dib.DC(), nullptr);
  }
  ASSERT_TRUE(dib.CreateSurface(nullptr, 7, 3));
  // Seven pixels of four bytes each make 28, already a multiple of four, so no padding is added.
  EXPECT_EQ(dib.Stride(), 28);
  EXPECT_EQ(dib.BitmapInfo().bmiHeader.biHeight, 3);
  ::SetPixel(dib.DC(), 0, 2, RGB(1, 2, 3));  // the bottom row on the screen
  ::GdiFlush();
  // Row 0 in memory is the bottom row, y = 2 of 3, and its bytes run blue, green, red: RGB(1, 2,
  // 3) reads back as 3, 2, 1. GDI may batch its drawing, hence the flush before memory is read.
  EXPECT_EQ(dib.RowPointer(0)[0], 3);
  EXPECT_EQ(dib.RowPointer(0)[1], 2);
  EXPECT_EQ(dib.RowPointer(0)[2], 1);
  dib.FreeSurface();
  EXPECT_EQ(dib.DC(), nullptr);
}

// A grey buffer with a text colour and a font selected, as a canvas leaves it.
struct Target {
  explicit Target(COLORREF text_colour, int height = 70)
      : buffer(FilledBuffer(140, height, Rgb{100, 100, 100})),
        font(ui::CreateFontHandle(ui::TFont{.Height = -16})),
        selection(buffer->dc(), font.get()) {
    ::SetTextColor(buffer->dc(), text_colour);
    ::SetBkMode(buffer->dc(), TRANSPARENT);
  }
  HDC dc() const { return buffer->dc(); }
  HFONT hfont() const { return static_cast<HFONT>(font.get()); }
  // Walks this target's size and reads the other at the same points, so both must have the same
  // dimensions.
  bool SameAs(const Target& other) const {
    const PixelView& a = buffer->Pixels();
    const PixelView& b = other.buffer->Pixels();
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if (!SameColour(PixelAt(a, x, y), PixelAt(b, x, y))) return false;
    return true;
  }
  // The order matters: the selection is destroyed first and gives the old font back to the device
  // context before the font is deleted and the buffer goes.
  std::unique_ptr<win::DibBuffer> buffer;
  win::UniqueGdiObject font;
  win::DcSelection selection;
};

constexpr UINT kFormat = DT_LEFT | DT_TOP | DT_END_ELLIPSIS;

// The rectangle is taken by value and the text is a writable array because DrawTextExW takes both
// as non-const pointers.
void PlainText(Target& t, RECT r) {
  wchar_t text[] = L"Ab";
  ::DrawTextExW(t.dc(), text, 2, &r, kFormat, nullptr);
}

TEST(DrawHaloText, WithoutPassesDrawsTheTextDirectlyInTheTargetsFont) {
  const RECT r{10, 10, 110, 40};
  Target plain(RGB(0, 0, 0));
  PlainText(plain, r);
  // Much larger than the font selected in the target: if the passed font were used when there are
  // no passes, the result would differ from the plain text.
  auto other_font = ui::CreateFontHandle(ui::TFont{.Height = -40});
  for (int passes : {0, -1}) {
    Target t(RGB(0, 0, 0));
    const THaloStyle style{ui::clWhite, static_cast<std::int8_t>(passes), 160};
    EXPECT_TRUE(DrawHaloText(t.dc(), static_cast<HFONT>(other_font.get()), "Ab", -1, r, kFormat, nullptr, &style));
    EXPECT_TRUE(t.SameAs(plain)) << passes << " passes";
  }
  Target t(RGB(0, 0, 0));
  // The length 2 cuts "Abcdef" to "Ab", the text of the plain target; the -1 used above stands for
  // the whole string.
  EXPECT_TRUE(DrawHaloText(t.dc(), t.hfont(), "Abcdef", 2, r, kFormat, nullptr, nullptr));
  EXPECT_TRUE(t.SameAs(plain)) << "no style, and a length that cuts the text";
}

TEST(DrawHaloText, AnEmptyRectangleDrawsNothing) {
  const THaloStyle style{ui::clWhite, 3, 160};
  Target untouched(RGB(0, 0, 0));
  // No width, no height, and a right edge (40) left of the left one (50).
  for (RECT r : {RECT{10, 10, 10, 40}, RECT{10, 10, 110, 10}, RECT{50, 10, 40, 40}}) {
    Target t(RGB(0, 0, 0));
    EXPECT_FALSE(DrawHaloText(t.dc(), t.hfont(), "Ab", -1, r, kFormat, nullptr, &style));
    EXPECT_TRUE(t.SameAs(untouched));
  }
}

TEST(DrawHaloText, TextInTheHaloColourMarksNothingButStillRewritesTheBackground) {
  const RECT r{10, 10, 110, 40};
  const THaloStyle style{ui::clWhite, 3, 160};
  Target t(RGB(255, 255, 255));
  ASSERT_TRUE(DrawHaloText(t.dc(), t.hfont(), "Ab", -1, r, kFormat, nullptr, &style));
  // No halo: the rectangle's background becomes (100 x 255) >> 8 = 99, then the text.
  Target want(RGB(255, 255, 255));
  // The text is drawn after this fill, as in the tested function; the other way round the fill
  // would wipe it out.
  FillPixels(want.buffer->Pixels(), PixelRect{10, 10, 110, 40}, Rgb{99, 99, 99});
  PlainText(want, r);
  EXPECT_TRUE(t.SameAs(want));
}

TEST(DrawHaloText, TheHaloHugsTheGlyphsAndStaysInsideTheRectangle) {
  const RECT r{10, 5, 130, 65};  // a tall rectangle, the text in its top rows
  const THaloStyle style{ui::clWhite, 3, 160};
  Target t(RGB(0, 0, 0));
  ASSERT_TRUE(DrawHaloText(t.dc(), t.hfont(), "Ab", -1, r, kFormat, nullptr, &style));
  const PixelView& px = t.buffer->Pixels();
  int brightest = 0;
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      const Rgb p = PixelAt(px, x, y);
      const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (!inside) {
        ASSERT_TRUE(SameColour(p, Rgb{100, 100, 100})) << "outside the rectangle " << x << "," << y;
        continue;
      }
      brightest = std::max<int>(brightest, p.r);
      // At most the full halo over 99: (99 x 96 + 159 x 255) >> 8 = 195.
      ASSERT_LE(p.r, 195) << x << "," << y;
      // The text starts at y = 5 in a 16-pixel font, so even with three passes of halo it ends
      // well above 40. Below that only the rewritten background remains.
      if (y >= 40) {
        ASSERT_TRUE(SameColour(p, Rgb{99, 99, 99})) << "far below the text " << x << "," << y;
      }
    }
  }
  // The background is 99 and black text can only darken it, so a value above 130 must come from
  // the halo. Without this check a missing halo would pass the upper limit unnoticed.
  EXPECT_GT(brightest, 130) << "the halo lightens the grey around the glyphs";
}

}  // namespace
}  // namespace zandor
