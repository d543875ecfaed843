// The image check box: toggling and the order of its events under real mouse
// messages, and what it paints.
#include <gtest/gtest.h>

#include <functional>

#include "ui/qz_check_box.h"
#include "ui_harness.h"
#include "win/text.h"

namespace zandor {
namespace {

using test::FormHarness;
using test::PixelAt;
using test::SameColour;
using ui::TQzCheckBox;

// Drives an image check box with mouse messages and checks its value, its events and the picture
// frame it shows; further tests paint a box alone into a buffer. There is one strip for the
// unchecked and one for the checked value, each with four frames picked by PaintState. The
// painting tests rely on the frame size being taken from the strip, a quarter of its width, and on
// the caption starting 4 pixels after it.
constexpr POINT kIn{40, 30};  // inside the box at (20, 20), 100 x 24
constexpr POINT kOut{5, 150};

// The eight colours in the two tables all differ, so a single pixel tells both the value and the
// state being shown.
const Rgb kUnchecked[4] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {90, 90, 90}};
const Rgb kChecked[4] = {{250, 250, 0}, {0, 250, 250}, {250, 0, 250}, {40, 40, 40}};

// The form is declared first because the box is created on it during initialisation.
struct Box {
  FormHarness h;
  TQzCheckBox* box = h.form().CreateControl<TQzCheckBox>();
  test::EventLog log;
  Box() {
    box->SetBounds(20, 20, 100, 24);
    // Has to come before the assignment below, which replaces the click handler set by the log.
    log.Watch(box);
    // Each click names the value it sees, to show it fires after the toggle.
    box->OnClick = [this](ui::TObject*) { log.Add(box->Checked() ? "click(checked)" : "click(unchecked)"); };
  }
  // The colour of the frame drawn at the picture's centre, as painted now.
  Rgb Shown() { return PixelAt(h.form().BackBuffer()->Pixels(), 20 + 8, 20 + 2 + 8); }
};

TEST(QzCheckBox, AClickTogglesOnceAndShowsTheStatesFrame) {
  Box s;
  s.box->SetUnCheckImage(test::Strip(16, 16, kUnchecked, 255));
  s.box->SetCheckImage(test::Strip(16, 16, kChecked, 255));
  // Paints once before the first check, because Shown reads the back buffer and paints nothing.
  s.h.Painted();
  EXPECT_TRUE(SameColour(s.Shown(), kUnchecked[ui::psNormal]));
  s.h.Move(kIn.x, kIn.y);
  EXPECT_TRUE(SameColour(s.Shown(), kUnchecked[ui::psOver]));
  s.h.Press(ui::mbLeft, kIn.x, kIn.y);
  EXPECT_TRUE(SameColour(s.Shown(), kUnchecked[ui::psDown]));
  s.h.Release(ui::mbLeft, kIn.x, kIn.y);
  // The release toggles the box and repaints at once, so the frame now comes from the checked
  // strip.
  EXPECT_TRUE(SameColour(s.Shown(), kChecked[ui::psOver]));
  EXPECT_TRUE(s.box->Checked());
  EXPECT_EQ(s.log.Take(), "enter, down L, click(checked), up L");
  s.box->SetEnabled(false);
  EXPECT_TRUE(SameColour(s.Shown(), kChecked[ui::psDisabled]));
}

TEST(QzCheckBox, FollowsItsStateRules) {
  struct Case {
    const char* name;
    std::function<void(Box&)> setup;
    std::function<void(FormHarness&)> act;
    const char* events;
    bool checked;
    ui::PaintState state;
  };
  const Case cases[] = {
      {"double click toggles twice",
       {},
       [](FormHarness& h) {
         // The double click toggles the box back without firing OnClick a second time, so one
         // click is logged and the box ends unchecked.
         h.Click(kIn.x, kIn.y);
         h.DoubleClick(kIn.x, kIn.y);
         h.Release(ui::mbLeft, kIn.x, kIn.y);
       },
       "enter, down L, click(checked), up L, dblclick, down L double, up L",
       false,
       ui::psOver},
      {"right press",
       {},
       [](FormHarness& h) {
         h.Press(ui::mbRight, kIn.x, kIn.y);
         h.Release(ui::mbRight, kIn.x, kIn.y);
       },
       "enter, up R",
       false,
       ui::psOver},
      {"release outside",
       {},
       [](FormHarness& h) {
         // The value changes on a release inside the box; letting go elsewhere leaves it unchecked
         // and fires no click.
         h.Press(ui::mbLeft, kIn.x, kIn.y);
         h.Move(kOut.x, kOut.y);
         h.Release(ui::mbLeft, kOut.x, kOut.y);
       },
       "enter, down L, exit, up L",
       false,
       ui::psNormal},
      {"disabled ignores the mouse", [](Box& s) { s.box->SetEnabled(false); },
       [](FormHarness& h) {
         h.Click(kIn.x, kIn.y);
         h.Move(kOut.x, kOut.y);
       },
       "", false, ui::psDisabled},
      {"disabled ignores Checked but toggles on a click delivered to it",
       [](Box& s) {
         s.box->SetEnabled(false);
         // Setting the value is ignored while disabled, but the direct Click below does not look
         // at Enabled and toggles the box.
         s.box->SetChecked(true);
         s.log.Add(s.box->Checked() ? "set" : "ignored");
         s.box->Click();
       },
       [](FormHarness&) {}, "ignored, click(checked)", true, ui::psDisabled},
  };
  for (const Case& c : cases) {
    Box s;
    if (c.setup) c.setup(s);
    c.act(s.h);
    EXPECT_EQ(s.log.Take(), c.events) << c.name;
    EXPECT_EQ(s.box->Checked(), c.checked) << c.name;
    EXPECT_EQ(s.box->State(), c.state) << c.name;
  }
}

TEST(QzCheckBox, ADescriptionAppliesCheckedBeforeEnabled) {
  Box s;
  // Were Enabled applied first, Checked would be ignored, as it is for a box that is already
  // disabled.
  s.box->Load({.Checked = true, .Enabled = false});
  EXPECT_TRUE(s.box->Checked());
  EXPECT_FALSE(s.box->Enabled());
  EXPECT_EQ(s.box->State(), ui::psDisabled);
}

// Paints a box alone and returns its buffer.
std::unique_ptr<win::DibBuffer> PaintBox(TQzCheckBox& box, Rgb bg) {
  // The buffer has exactly the size of the box, so buffer and box coordinates are the same.
  auto buffer = test::FilledBuffer(box.Width(), box.Height(), bg);
  box.PaintTo(*buffer, 0, 0);
  return buffer;
}

// Colour and transparency come from different frames: the colour from the frame of the current
// state, the alpha from the first one.
TEST(QzCheckBox, DrawsTheStatesColoursInsideTheFirstFramesAlpha) {
  test::EnsureCom();
  // The first frame is opaque on its left half only; the over frame is opaque all over.
  Picture strip = test::Strip(16, 16, kUnchecked, 255);
  for (int y = 0; y < 16; ++y)
    for (int x = 8; x < 16; ++x) strip.Pixel(x, y)[3] = 0;
  const Rgb bg{1, 2, 3};
  FormHarness h;
  TQzCheckBox* box = h.form().CreateControl<TQzCheckBox>();
  box->SetUnCheckImage(strip);
  // The box keeps its starting bounds, and the check below confirms that this point lies inside
  // them.
  h.Move(5, 5);
  ASSERT_EQ(box->State(), ui::psOver);
  auto buffer = PaintBox(*box, bg);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 20; ++x) {
      // The frame covers rows 2 to 17. Columns 8 to 15 stay background although the over frame is
      // opaque there, since the first frame is transparent in them.
      const bool picture = y >= 2 && y < 18 && x < 8;
      ASSERT_TRUE(SameColour(PixelAt(buffer->Pixels(), x, y), picture ? kUnchecked[ui::psOver] : bg)) << x << "," << y;
    }
  EXPECT_EQ(box->FrameWidth(), 16);
  EXPECT_EQ(box->FrameHeight(), 16);
}

TEST(QzCheckBox, TheCaptionStartsFourPixelsRightOfTheFrame) {
  test::EnsureCom();
  const ui::TFont font{.Height = -13, .Color = ui::clWhite};
  auto handle = ui::CreateFontHandle(font);
  const PixelRect glyph =
      test::GlyphBounds("Ab", static_cast<HFONT>(handle.get()), DT_LEFT | DT_TOP | DT_SINGLELINE, RECT{0, 0, 200, 60});
  SIZE extent{};
  {
    // The inner block ends the selection before the font is used again or deleted.
    auto dc = test::FilledBuffer(4, 4, Rgb{});
    win::DcSelection selection(dc->dc(), handle.get());
    ::GetTextExtentPoint32W(dc->dc(), L"Ab", 2, &extent);
  }
  // The boxes below keep their starting height of 24, and the caption is centred in it.
  const int y = (24 - extent.cy) / 2;
  struct Case {
    const char* name;
    int strip_width;  // 0: no picture
    int x;
  };
  // The start is a quarter of the strip's width plus 4: 64 / 4 + 4 = 20. For 3 the integer
  // division gives 0, so the caption starts at 4 as it does without a picture.
  const Case cases[] = {
      {"no picture ever drawn", 0, 4},
      {"a 64 x 16 strip", 64, 20},
      {"a strip narrower than 4 pixels draws nothing", 3, 4},
  };
  for (const Case& c : cases) {
    TQzCheckBox box;
    box.SetFont(font);
    box.SetCaption("Ab");
    // Alpha 0 keeps the picture invisible while its width still counts, so the changed pixels are
    // the caption's alone.
    if (c.strip_width > 0) box.SetUnCheckImage(test::SolidPicture(c.strip_width, 16, Rgb{0, 0, 0}, 0));
    auto buffer = PaintBox(box, Rgb{0, 0, 0});
    EXPECT_EQ(test::Describe(test::BoundsOfOther(buffer->Pixels(), buffer->Pixels().Bounds(), Rgb{0, 0, 0})),
              test::Describe(PixelRect{c.x + glyph.left, y + glyph.top, c.x + glyph.right, y + glyph.bottom}))
        << c.name;
  }
}

TEST(QzCheckBox, AnEmptyPictureKeepsTheCaptionWhereTheLastPictureLeftIt) {
  test::EnsureCom();
  TQzCheckBox box;
  box.SetUnCheckImage(test::SolidPicture(64, 16, Rgb{9, 9, 9}, 255));
  // This painting is what sets the frame width to 64 / 4 = 16; its buffer is not needed.
  PaintBox(box, Rgb{});
  box.Click();  // checked, and the checked picture is empty
  auto buffer = PaintBox(box, Rgb{});
  EXPECT_TRUE(test::BoundsOfOther(buffer->Pixels(), buffer->Pixels().Bounds(), Rgb{}).Empty());
  // The width from the earlier painting survives, so a caption would still start at 20 and not
  // jump to 4.
  EXPECT_EQ(box.FrameWidth(), 16);
}

}  // namespace
}  // namespace zandor
