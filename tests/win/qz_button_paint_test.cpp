// What the image button paints, read back pixel by pixel from off-screen
// buffers: strip frames, the 3D frame, four-picture mode, the badge and where
// each kind of caption lands (measured by the box of changed pixels).
#include <gtest/gtest.h>

#include <functional>

#include "core/badge_picture.h"
#include "core/png_writer.h"
#include "ui/qz_button.h"
#include "ui_harness.h"
#include "win/text.h"
#include "win/wic_picture.h"

namespace zandor {
namespace {

using test::FilledBuffer;
using test::PixelAt;
using test::SameColour;
using ui::TQzButton;

// Paints image buttons into off-screen buffers, alone or on a test form, and compares the result
// with colours and boxes worked out in the test. Most checks start from a buffer filled with one
// known colour, so whatever differs from it was painted by the button. Strip tests encode the
// position in the colour, while caption and digit tests measure the same text separately and shift
// its box to the expected place.
constexpr Rgb kBlack{0, 0, 0};

// The button keeps its starting size of 75 x 25 inside a buffer of 80 x 30, so the spare columns
// and rows show whether it paints past its edges.
TEST(QzButtonPaint, ANewButtonDrawsOnlyTheFrameInTheSystemColours) {
  test::EnsureCom();
  const Rgb bg = test::FormHarness::kBackground;
  const Rgb hi = ui::ColorToRgb(ui::clBtnHighlight);
  const Rgb sh = ui::ColorToRgb(ui::clBtnShadow);
  for (bool strip_mode : {false, true}) {
    TQzButton b;
    b.SetOneImage(strip_mode);  // an empty strip draws nothing either
    auto buffer = FilledBuffer(80, 30, bg);
    b.PaintTo(*buffer, 0, 0);
    const PixelView& px = buffer->Pixels();
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 80; ++x) {
        Rgb want = bg;
        if (x < 75 && y < 25) {
          if ((x == 0 && y <= 23) || (y == 0 && x <= 73)) want = hi;
          // Shadow is decided last and owns both shared corners: (74, 0) and (0, 24) are shadow,
          // while the highlight ends at x 73 and y 23.
          if (x == 74 || y == 24) want = sh;
        }
        ASSERT_TRUE(SameColour(PixelAt(px, x, y), want)) << x << "," << y << " strip mode " << strip_mode;
      }
    }
  }
}

// Strip pixel (x, y): red and green spell x, blue is y; the four rows below
// the button's height are a colour the button must never show.
Picture NumberedStrip() {
  // Four frames of 268 columns make 1072. The 72 rows are four more than the 68 the button shows.
  Picture strip = Picture::Blank(1072, 72);
  for (int y = 0; y < 72; ++y)
    for (int x = 0; x < 1072; ++x) {
      std::uint8_t* p = strip.Pixel(x, y);
      // One byte cannot hold x up to 1071, so it is split: x = 300 gives red 44 and green 1.
      p[0] = static_cast<std::uint8_t>(x & 0xFF);
      p[1] = static_cast<std::uint8_t>(x >> 8);
      p[2] = static_cast<std::uint8_t>(y < 68 ? y : 250);
      p[3] = 255;
    }
  return strip;
}

// The button is 270 wide and a frame is 268, so the last two columns must keep the form's
// background instead of showing the start of the next frame.
TEST(QzButtonPaint, AStripButtonShowsTheFrameOfItsStateAndNothingElse) {
  test::FormHarness h;
  TQzButton* b = h.form().CreateControl<TQzButton>();
  b->Load({.Left = 10,
           .Top = 10,
           .Width = 270,
           .Height = 68,
           .ButtonStyle = ui::bsFlat,
           .Image = nullptr,
           .OneImage = true});
  b->SetImage(NumberedStrip());
  // Indexed by the PaintState value, which is also the frame's place in the strip: the press
  // stands at 1 and the move at 2.
  const std::function<void()> to_state[4] = {[] {}, [&] { h.Press(ui::mbLeft, 100, 40); }, [&] { h.Move(100, 40); },
                                             [&] { b->SetEnabled(false); }};
  // The steps share one button, and each starts where the last one ended: the mouse enters,
  // presses at the same point, and then the button is disabled. That is why over is visited before
  // down, although its frame comes later in the strip.
  for (int state : {ui::psNormal, ui::psOver, ui::psDown, ui::psDisabled}) {
    to_state[state]();
    ASSERT_EQ(b->State(), state);
    const PixelView& px = h.Painted();
    for (int y = 0; y < 68; ++y) {
      for (int x = 0; x < 270; ++x) {
        // For state 2 and x = 5 the strip column is 541, which reads as red 29 and green 2.
        const int sx = 268 * state + x;
        const Rgb want = x < 268 ? Rgb{static_cast<std::uint8_t>(sx & 0xFF), static_cast<std::uint8_t>(sx >> 8),
                                       static_cast<std::uint8_t>(y)}
                                 : test::FormHarness::kBackground;
        ASSERT_TRUE(SameColour(PixelAt(px, 10 + x, 10 + y), want)) << x << "," << y << " state " << state;
      }
    }
  }
}

TEST(QzButtonPaint, FourPictureModeDrawsTheStatesPictureAtItsOwnSizeWithItsAlpha) {
  test::FormHarness h;
  TQzButton* b = h.form().CreateControl<TQzButton>();
  b->SetBounds(10, 10, 75, 25);
  b->SetButtonStyle(ui::bsNoFrame);
  b->SetImageNormal(test::SolidPicture(30, 10, Rgb{200, 0, 0}, 128));
  b->SetImageOver(test::SolidPicture(30, 10, Rgb{0, 200, 0}, 255));
  const Rgb bg = test::FormHarness::kBackground;
  const PixelView& normal = h.Painted();
  // For red this is 25600 + 1270 + 127 = 26997, and divided by 255 it gives 105.
  EXPECT_TRUE(SameColour(PixelAt(normal, 10, 10), Rgb{105, 10, 15})) << "(200 x 128 + 10 x 127 + 127) / 255, ...";
  // Column 40 is the first one right of the 30 pixel picture. Background there means the picture
  // is not stretched to the button's 75.
  EXPECT_TRUE(SameColour(PixelAt(normal, 40, 10), bg));
  h.Move(20, 20);
  // The last pixel of the picture, whose corner is at (10, 10) and whose size is 30 x 10.
  EXPECT_TRUE(SameColour(PixelAt(h.Painted(), 39, 19), Rgb{0, 200, 0}));
  // No picture was set for the pressed state. The over picture must disappear and not stay as a
  // substitute.
  h.Press(ui::mbLeft, 20, 20);
  EXPECT_TRUE(test::BoundsOfOther(h.Painted(), PixelRect{10, 10, 85, 35}, bg).Empty())
      << "an empty picture for the state draws nothing";
}

TEST(QzButtonPaint, AStripWithoutAlphaIsDrawnOpaque) {
  test::EnsureCom();
  std::vector<std::uint8_t> rgb(40 * 10 * 3);
  // Steps over whole pixels and sets the first byte of each. Green and blue keep the zero the
  // vector starts with.
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 77;  // every frame red 77, no alpha channel
  const std::string png = EncodePng(40, 10, PngColourType::kRgb, rgb.data());
  TQzButton b;
  b.SetButtonStyle(ui::bsNoFrame);
  b.SetOneImage(true);
  b.SetImage(win::DecodePicture(png.data(), png.size()));
  auto buffer = FilledBuffer(75, 25, kBlack);
  b.PaintTo(*buffer, 0, 0);
  // A 40 pixel strip has frames of 10, so the painted box is 10 x 10 and not the button's 75 x 25.
  EXPECT_EQ(test::Describe(test::BoundsOfOther(buffer->Pixels(), buffer->Pixels().Bounds(), kBlack)),
            test::Describe(PixelRect{0, 0, 10, 10}));
  EXPECT_TRUE(SameColour(PixelAt(buffer->Pixels(), 9, 9), Rgb{77, 0, 0}));
}

TEST(QzButtonPaint, TheBadgeSitsAtWidthLess28WithTheNumberCentredInWhite) {
  test::EnsureCom();
  const Rgb bg{30, 60, 90};
  // Paints a fresh button for each combination, so nothing carries over from one call to the next.
  auto paint = [&](bool show, int number) {
    TQzButton b;
    b.SetButtonStyle(ui::bsNoFrame);
    b.SetShowNumber(show);
    b.SetNumber(number);
    auto buffer = FilledBuffer(75, 25, bg);
    b.PaintTo(*buffer, 0, 0);
    return buffer;
  };
  // The badge needs both conditions: the flag set with number 0 draws nothing, and neither does
  // number 5 with the flag off.
  EXPECT_TRUE(test::BoundsOfOther(paint(true, 0)->Pixels(), PixelRect{0, 0, 75, 25}, bg).Empty());
  EXPECT_TRUE(test::BoundsOfOther(paint(false, 5)->Pixels(), PixelRect{0, 0, 75, 25}, bg).Empty());

  auto shown = paint(true, 5);
  auto expected = FilledBuffer(75, 25, bg);
  // The bare badge at 75 - 28 = 47 from the left and 1 from the top. Comparing the painting with
  // it leaves just the digit's pixels.
  BlendPicture(expected->Pixels(), BadgePicture(), 47, 1, expected->Pixels().Bounds());
  // Pixels where the painting differs from the bare badge: the digit.
  PixelRect digit{75, 25, 0, 0};
  // The box above starts inside out, with left 75 and right 0, so the first differing pixel sets
  // all four sides.
  int whitest = 0;
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 75; ++x) {
      const Rgb got = PixelAt(shown->Pixels(), x, y);
      if (SameColour(got, PixelAt(expected->Pixels(), x, y))) continue;
      digit = PixelRect{std::min(digit.left, x), std::min(digit.top, y), std::max(digit.right, x + 1),
                        std::max(digit.bottom, y + 1)};
      // Takes the weakest channel of the pixel, so 255 is reached by pure white and not by a
      // strong single colour.
      whitest = std::max(whitest, static_cast<int>(std::min({got.r, got.g, got.b})));
    }
  }
  ui::TFont nine;
  nine.SetSize(9);
  auto font = ui::CreateFontHandle(nine);
  // The digit is measured in an 18 x 18 box at the origin; adding 47 and 1 moves its box onto the
  // badge.
  const PixelRect glyph =
      test::GlyphBounds("5", static_cast<HFONT>(font.get()), DT_CENTER | DT_TOP | DT_SINGLELINE, RECT{0, 0, 18, 18});
  ASSERT_FALSE(glyph.Empty());
  EXPECT_EQ(test::Describe(digit),
            test::Describe(PixelRect{47 + glyph.left, 1 + glyph.top, 47 + glyph.right, 1 + glyph.bottom}));
  EXPECT_EQ(whitest, 255) << "the digit is white";
}

// The text extent and the glyphs' box are kept apart: alignment is computed from the extent, but
// the pixels that change are those of the glyphs.
struct TextMetrics {
  int tw, th;
  PixelRect glyph;  // the glyphs' box when drawn at (0, 0)
};

TextMetrics Measure(const ui::TFont& font, const std::string& text) {
  auto handle = ui::CreateFontHandle(font);
  // The extent depends on the font selected into the DC and not on the bitmap's size, so a tiny
  // buffer will do.
  auto buffer = FilledBuffer(8, 8, kBlack);
  // Declared after the font and the buffer and so destroyed before them, because GDI must not
  // delete a font that is still selected into a DC.
  win::DcSelection selection(buffer->dc(), handle.get());
  const std::wstring wide = win::Wide936(text);
  SIZE size{};
  ::GetTextExtentPoint32W(buffer->dc(), wide.c_str(), static_cast<int>(wide.size()), &size);
  return TextMetrics{size.cx, size.cy,
                     test::GlyphBounds(text, static_cast<HFONT>(handle.get()), DT_LEFT | DT_TOP | DT_SINGLELINE,
                                       RECT{0, 0, 300, 100})};
}

TEST(QzButtonPaint, CaptionsLandWhereTheirAlignmentBadgeAndHaloPutThem) {
  test::EnsureCom();
  constexpr int W = 200;
  constexpr int H = 60;
  const ui::TFont font{.Name = texts::kUiFontFace, .Height = -16, .Color = ui::clWhite};
  const std::string caption = "Ab";
  const TextMetrics m = Measure(font, caption);
  ASSERT_FALSE(m.glyph.Empty());
  const int centre_x = (W - m.tw) / 2;
  const int middle_y = (H - m.th) / 2;
  struct Case {
    ui::TAlignment alignment;
    bool shadow;
    int number;  // shown when above 0
    int x, y;
  };
  // Left and right keep 1 pixel from the edge, and a badge moves a centred caption 10 to the left
  // but not a left one. With the halo, left starts at (0, 0) and right moves to the top, while
  // centred captions stay where they were.
  const Case cases[] = {
      {ui::taLeftJustify, false, 0, 1, middle_y},       {ui::taRightJustify, false, 0, W - m.tw - 1, middle_y},
      {ui::taCenter, false, 0, centre_x, middle_y},     {ui::taCenter, false, 5, centre_x - 10, middle_y},
      {ui::taLeftJustify, false, 5, 1, middle_y},       {ui::taLeftJustify, true, 0, 0, 0},
      {ui::taRightJustify, true, 0, W - m.tw - 1, 0},   {ui::taCenter, true, 0, centre_x, middle_y},
      {ui::taCenter, true, 5, centre_x - 10, middle_y},
  };
  for (const Case& c : cases) {
    TQzButton b;
    // ShowNumber is on in every case, so Number alone decides whether the badge appears.
    b.Load({.Width = W,
            .Height = H,
            .TextShadow = c.shadow,
            .ButtonStyle = ui::bsNoFrame,
            .ShowCaption = true,
            .Alignment = c.alignment,
            .Font = font,
            .Caption = caption,
            .Number = c.number,
            .ShowNumber = true});
    auto buffer = FilledBuffer(W, H, kBlack);
    b.PaintTo(*buffer, 0, 0);
    // The badge, when shown, lies right of column W - 28.
    const PixelRect area{0, 0, c.number > 0 ? W - 28 : W, H};
    const PixelRect got = test::BoundsOfOther(buffer->Pixels(), area, kBlack);
    // The same box is expected with and without the halo, so the halo may not change pixels
    // outside the glyphs' box.
    const PixelRect want{c.x + m.glyph.left, c.y + m.glyph.top, c.x + m.glyph.right, c.y + m.glyph.bottom};
    EXPECT_EQ(test::Describe(got), test::Describe(want))
        << "alignment " << int{c.alignment} << " shadow " << c.shadow << " number " << c.number;
  }
}

// Black text on a black buffer leaves no trace of its own, so whatever light is found comes from
// the halo.
TEST(QzButtonPaint, AShadowedCaptionHasAWhiteHaloOfStrength160) {
  test::EnsureCom();
  TQzButton b;
  b.Load({.Width = 120,
          .Height = 40,
          .TextShadow = true,
          .ButtonStyle = ui::bsNoFrame,
          .ShowCaption = true,
          .Alignment = ui::taCenter,
          .Font = ui::TFont{.Height = -16, .Color = ui::clBlack},
          .Caption = "Ab"});
  auto buffer = FilledBuffer(120, 40, kBlack);
  b.PaintTo(*buffer, 0, 0);
  int brightest = 0;
  bool grey = true;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const Rgb p = PixelAt(buffer->Pixels(), x, y);
      // Red is enough for the brightness, because the grey check makes sure the other two channels
      // equal it.
      brightest = std::max<int>(brightest, p.r);
      grey = grey && p.r == p.g && p.g == p.b;
    }
  EXPECT_TRUE(grey) << "a white halo over black";
  EXPECT_GT(brightest, 60) << "the halo shows";
  // 255 x 160 = 40800, and shifted right by 8 that is 159. White at 159 of 256 then gives 255 x
  // 159 / 256 = 158, rounded down.
  EXPECT_LE(brightest, 158) << "at most (255 x 160) >> 8 = 159 of 256 of white";
}

}  // namespace
}  // namespace zandor
