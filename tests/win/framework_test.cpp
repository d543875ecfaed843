// The windowless-control framework: mouse routing with capture and
// enter/leave, painting through the off-screen buffer, page surfaces, label,
// image and the report of errors that escape a handler.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "ui/application.h"
#include "ui/canvas.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/surface.h"
#include "ui_harness.h"

namespace zandor {
namespace {

using test::FormHarness;
using test::PixelAt;
using test::SameColour;

// A control that paints itself in one colour (and tries to paint past its
// bounds) and logs every notification the framework gives it.
class Probe : public ui::TControl {
 public:
  Probe(test::EventLog* log, std::string name, Rgb colour) : colour_(colour), log_(log), name_(std::move(name)) {}
  Rgb colour_;
  // Opaque() reads this field afresh when asked, so a test can flip it between two paints without
  // making a new control.
  bool opaque_ = false;
  // Counts calls of Paint, so a test can tell whether a control was drawn even where another one
  // hides its pixels.
  int paints_ = 0;
  bool Opaque() const override { return opaque_; }

 protected:
  void Paint(ui::TCanvas& canvas) override {
    ++paints_;
    // The fill starts 10 pixels outside the control on all sides. For A at 20,20 it would reach
    // back to 10,10, so a background pixel at 19,25 proves that the form clips.
    canvas.FillRect(RECT{-10, -10, Width() + 10, Height() + 10}, RGB(colour_.r, colour_.g, colour_.b));
  }
  void MouseEnter() override { Log("enter"); }
  void MouseLeave() override { Log("leave"); }
  void MouseDown(ui::TMouseButton b, ui::TShiftState s, int, int) override {
    // The button's value indexes the letters, so the expected strings need the left button to be 0
    // and the right one 1. " double" is added to a press alone, never to a release.
    Log(std::string("down ") + "LRM"[b] + ((s & ui::ssDouble) ? " double" : ""));
  }
  void MouseUp(ui::TMouseButton b, ui::TShiftState, int, int) override { Log(std::string("up ") + "LRM"[b]); }
  void Click() override { Log("click"); }
  void DblClick() override { Log("dblclick"); }

 private:
  void Log(const std::string& what) { log_->Add(name_ + " " + what); }
  test::EventLog* log_;
  std::string name_;
};

// The order of the members matters: a and b are created through h and handed the address of log,
// so both must be declared before them. The two pointers are not deleted here.
struct Probes {
  FormHarness h;
  test::EventLog log;
  Probe* a = h.form().CreateControl<Probe>(&log, "A", Rgb{200, 0, 0});
  Probe* b = h.form().CreateControl<Probe>(&log, "B", Rgb{0, 200, 0});
  Probes() {
    // A takes x 20 to 119 and B x 200 to 299, both y 20 to 59. The gap lets a move go from one to
    // the other without touching an overlap.
    a->SetBounds(20, 20, 100, 40);
    b->SetBounds(200, 20, 100, 40);
  }
};

constexpr POINT kA{50, 40};
constexpr POINT kB{250, 40};
constexpr POINT kNone{5, 150};

// Every case compares the whole log as one string, so an extra event, one sent to the wrong
// control or a changed order fails it just as a missing one does.
TEST(MouseRouting, DeliversInTheOrderControlsRelyOn) {
  struct Case {
    const char* name;
    // May be left empty, as {} in the table. The loop tests it before the call, because calling an
    // empty std::function throws.
    std::function<void(Probes&)> setup;
    std::function<void(FormHarness&)> act;
    const char* events;
  };
  const Case cases[] = {
      {"click",
       {},
       [](FormHarness& h) {
         // The move alone brings "A enter". Cases that start with a press expect the same enter
         // before the down, so a press must update the hover first. The click is expected before
         // the up.
         h.Move(kA.x, kA.y);
         h.Click(kA.x, kA.y);
       },
       "A enter, A down L, A click, A up L"},
      {"the pressed control keeps the mouse",
       {},
       [](FormHarness& h) {
         h.Press(ui::mbLeft, kA.x, kA.y);
         h.Move(kB.x, kB.y);
         // The pointer is over B, yet the up goes to A, which took the press. There is no click,
         // because the release is not over A.
         h.Release(ui::mbLeft, kB.x, kB.y);
         h.Move(kB.x + 1, kB.y);
       },
       "A enter, A down L, A leave, A up L"},
      {"leaving and coming back while held",
       {},
       [](FormHarness& h) {
         h.Press(ui::mbLeft, kA.x, kA.y);
         // Leaving while the button is held does not cancel the press: once the pointer is back
         // over A, the release counts as a click again.
         h.Move(kNone.x, kNone.y);
         h.Move(kA.x, kA.y);
         h.Release(ui::mbLeft, kA.x, kA.y);
       },
       "A enter, A down L, A leave, A enter, A click, A up L"},
      {"released outside the window",
       {},
       [](FormHarness& h) {
         h.Press(ui::mbLeft, kA.x, kA.y);
         // Negative client coordinates lie left of and above the window, so the position must keep
         // its sign on the way through the mouse messages.
         h.Move(-50, -50);
         h.Release(ui::mbLeft, -50, -50);
       },
       "A enter, A down L, A leave, A up L"},
      {"the right button captures nothing",
       {},
       [](FormHarness& h) {
         // Without capture the move reaches B at once, and B gets an up whose down went to A. The
         // right button gives no click either.
         h.Press(ui::mbRight, kA.x, kA.y);
         h.Move(kB.x, kB.y);
         h.Release(ui::mbRight, kB.x, kB.y);
       },
       "A enter, A down R, A leave, B enter, B up R"},
      {"double click",
       {},
       [](FormHarness& h) {
         h.Click(kA.x, kA.y);
         // This sends the second press and no release, hence the separate Release after it. The
         // log expects dblclick before the down, and no second click on the up.
         h.DoubleClick(kA.x, kA.y);
         h.Release(ui::mbLeft, kA.x, kA.y);
       },
       "A enter, A down L, A click, A up L, A dblclick, A down L double, A up L"},
      {"a disabled control on top tracks the hover and lets the buttons through",
       [](Probes& p) {
         // Created after A and given A's bounds, C lies on top of it. C takes the enter, while the
         // buttons go to A, which therefore logs no enter of its own.
         auto* c = p.h.form().CreateControl<Probe>(&p.log, "C", Rgb{0, 0, 200});
         c->SetBounds(20, 20, 100, 40);
         c->SetEnabled(false);
       },
       [](FormHarness& h) { h.Click(kA.x, kA.y); }, "C enter, A down L, A click, A up L"},
      {"an invisible control gets nothing", [](Probes& p) { p.a->SetVisible(false); },
       [](FormHarness& h) { h.Click(kA.x, kA.y); }, ""},
  };
  for (const Case& c : cases) {
    // A new form and log for each case, so that no hover, capture or hidden control is carried
    // into the next.
    Probes p;
    if (c.setup) c.setup(p);
    c.act(p.h);
    EXPECT_EQ(p.log.Take(), c.events) << c.name;
  }
}

// A probe whose look would follow the mouse, as a skinned button's does.
class HoverProbe : public Probe {
 public:
  using Probe::Probe;
  bool ShowsHover() const override { return true; }
};

// The window asks the system to say when the mouse leaves it only while a
// control that shows the hover is under the mouse: under Wine the system
// polls the mouse for that as long as it is asked.
TEST(MouseRouting, AsksToHearOfTheMouseLeavingOnlyOverAControlThatShowsHover) {
  Probes p;
  HoverProbe* lit = p.h.form().CreateControl<HoverProbe>(&p.log, "C", Rgb{0, 0, 200});
  lit->SetBounds(20, 100, 100, 40);
  const auto tracked = [&p] {
    // With TME_QUERY the call fills in the structure and requests nothing, so looking does not
    // change the tracking under test. The window is compared too, since the tracking could belong
    // to another one.
    TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
    return ::TrackMouseEvent(&query) && (query.dwFlags & TME_LEAVE) != 0 && query.hwndTrack == p.h.window();
  };
  const auto move_to = [&p](POINT at) {
    // The real cursor has to move along with the message, because the system judges leaving by the
    // cursor's true place. ClientToScreen overwrites its argument, so it gets a copy and the
    // client position stays usable for Move.
    POINT screen = at;
    ::ClientToScreen(p.h.window(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    p.h.Move(at.x, at.y);
  };
  const struct {
    POINT at;
    bool tracked;
  } steps[] = {{kA, false}, {POINT{50, 120}, true}, {kNone, false}, {POINT{60, 110}, true}, {kB, false}};
  // The steps go onto the lit control twice, at 50,120 and 60,110, both inside its 20,100 to
  // 120,140. This shows that the request is withdrawn on leaving and made again on return.
  for (const auto& step : steps) {
    move_to(step.at);
    EXPECT_EQ(tracked(), step.tracked) << step.at.x << "," << step.at.y;
  }
  EXPECT_EQ(p.log.Take(), "A enter, A leave, C enter, C leave, C enter, C leave, B enter");
}

TEST(FormPainting, PaintsTheBackgroundThenTheControlsInOrderEachClippedToItsBounds) {
  Probes p;
  p.b->SetBounds(60, 30, 100, 40);  // over the right part of A
  const Rgb bg = FormHarness::kBackground;
  const PixelView& px = p.h.Painted();
  EXPECT_TRUE(SameColour(PixelAt(px, 30, 25), Rgb{200, 0, 0}));
  // A and B share x 60 to 119 and y 30 to 59, so 70,35 belongs to both, while 30,25 above belongs
  // to A alone.
  EXPECT_TRUE(SameColour(PixelAt(px, 70, 35), Rgb{0, 200, 0})) << "the later control lies on top";
  EXPECT_TRUE(SameColour(PixelAt(px, 19, 25), bg)) << "a control paints only inside its bounds";
  EXPECT_TRUE(SameColour(PixelAt(px, 30, 19), bg));
  // B starts at 60 and is 100 wide, so its last column is 159 and 160 is the first one outside.
  EXPECT_TRUE(SameColour(PixelAt(px, 160, 50), bg));
  p.a->SetVisible(false);
  EXPECT_TRUE(SameColour(PixelAt(p.h.Painted(), 30, 25), bg));
}

TEST(FormPainting, InvalidatePaintsWithTheNextPaintRepaintAtOnce) {
  Probes p;
  p.h.Painted();
  // Reads the buffer as the last paint left it and paints nothing itself; asking Painted() here
  // could hide whether Invalidate had painted too early.
  auto shown = [&] { return PixelAt(p.h.form().BackBuffer()->Pixels(), 30, 25); };
  p.a->colour_ = Rgb{1, 1, 1};
  p.a->Invalidate();
  EXPECT_TRUE(SameColour(shown(), Rgb{200, 0, 0}));
  ::UpdateWindow(p.h.window());  // the pending paint
  EXPECT_TRUE(SameColour(shown(), Rgb{1, 1, 1}));
  p.a->colour_ = Rgb{2, 2, 2};
  p.a->Repaint();
  EXPECT_TRUE(SameColour(shown(), Rgb{2, 2, 2}));
}

TEST(FormPainting, SeveralSmallAreasArePaintedAloneAndReachTheScreen) {
  Probes p;
  p.h.Painted();
  // The view is taken before the repaint and read after it, so this test relies on the form
  // drawing into the same buffer.
  const PixelView& buffer = p.h.form().BackBuffer()->Pixels();
  p.a->colour_ = Rgb{3, 3, 3};
  // Two corners of A, as an animation's changed tiles are painted.
  p.h.form().RepaintRects({PixelRect{20, 20, 24, 24}, PixelRect{40, 30, 44, 34}});
  EXPECT_FALSE(::GetUpdateRect(p.h.window(), nullptr, FALSE)) << "painted without a paint message";
  EXPECT_TRUE(SameColour(PixelAt(buffer, 21, 21), Rgb{3, 3, 3}));
  EXPECT_TRUE(SameColour(PixelAt(buffer, 41, 31), Rgb{3, 3, 3}));
  // The point 30,25 is in neither rectangle but inside the box around both, 20,20 to 44,34.
  // Merging the two areas into one would recolour it.
  EXPECT_TRUE(SameColour(PixelAt(buffer, 30, 25), Rgb{200, 0, 0})) << "between them nothing was painted";
  HDC dc = ::GetDC(p.h.window());
  // Read from the window itself: the buffer checks above would pass even if the painted areas were
  // never copied to the screen.
  const COLORREF on_screen = ::GetPixel(dc, 41, 31);
  const COLORREF between = ::GetPixel(dc, 30, 25);
  ::ReleaseDC(p.h.window(), dc);
  EXPECT_EQ(on_screen, RGB(3, 3, 3));
  EXPECT_EQ(between, RGB(200, 0, 0));
}

// Under an opaque control that covers the whole area, neither the
// background nor the controls beneath are drawn; an area it covers only in
// part is drawn as before.
TEST(FormPainting, NothingUnderAnOpaqueControlCoveringTheAreaIsDrawn) {
  Probes p;
  Probe* cover = p.h.form().CreateControl<Probe>(&p.log, "C", Rgb{0, 0, 200});
  cover->SetBounds(10, 10, 150, 80);
  cover->opaque_ = true;
  const PixelView& buffer = p.h.Painted();
  // Taken after the first full paint, so the counts below measure the partial repaints alone.
  const int a_paints = p.a->paints_;
  p.h.form().RepaintRect(PixelRect{30, 30, 60, 50});
  EXPECT_EQ(p.a->paints_, a_paints) << "A lies wholly under C there";
  EXPECT_TRUE(SameColour(PixelAt(buffer, 40, 40), Rgb{0, 0, 200}));
  // The area begins at 5,5 and C at 10,10, so a strip 5 pixels wide on the left and top is not
  // covered. That is enough for A to be painted again, though C hides all of it.
  p.h.form().RepaintRect(PixelRect{5, 5, 40, 40});
  EXPECT_EQ(p.a->paints_, a_paints + 1);
  EXPECT_TRUE(SameColour(PixelAt(buffer, 6, 6), FormHarness::kBackground));
  EXPECT_TRUE(SameColour(PixelAt(buffer, 30, 30), Rgb{0, 0, 200}));
  cover->opaque_ = false;
  p.h.form().RepaintRect(PixelRect{30, 30, 60, 50});
  EXPECT_EQ(p.a->paints_, a_paints + 2) << "a control that lets what is under it show";
}

TEST(Surface, IsAPageWithControlsMouseAndBufferOfItsOwn) {
  FormHarness h;
  test::EventLog log;
  ui::TSurface* page = h.form().CreateSurface(50, 50, 200, 100);
  page->SetColor(RGB(7, 8, 9));
  Probe* probe = page->CreateControl<Probe>(&log, "P", Rgb{0, 0, 250});
  // The messages below go to the page's own window, so 20,20 counts from the page's corner and is
  // 10,10 inside the probe. On the form the same point is 70,70.
  probe->SetBounds(10, 10, 50, 20);
  ::SendMessageW(page->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  ::SendMessageW(page->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  EXPECT_EQ(log.Take(), "P enter, P down L, P click, P up L");
  page->Repaint();
  EXPECT_TRUE(SameColour(PixelAt(page->BackBuffer()->Pixels(), 15, 15), Rgb{0, 0, 250}));
  EXPECT_TRUE(SameColour(PixelAt(page->BackBuffer()->Pixels(), 5, 5), Rgb{7, 8, 9}));
  // The same numbers mean another point here: 5,5 on the form lies outside the page, which starts
  // at 50,50.
  EXPECT_TRUE(SameColour(PixelAt(h.Painted(), 5, 5), FormHarness::kBackground));
}

TEST(Label, SizesItselfToItsTextAndPaintsItAligned) {
  FormHarness h;
  ui::TLabel* label = h.form().CreateControl<ui::TLabel>();
  const ui::TFont font{.Height = -16, .Color = ui::clWhite};
  label->Load({.Left = 10, .Top = 10, .Color = RGB(0, 0, 0), .Font = font, .Caption = "Ab"});
  auto handle = ui::CreateFontHandle(font);
  // The expected ink is measured apart from the label, by drawing the text with the same font at
  // 0,0; the label's own place, 10,10, is added in the comparison below.
  const PixelRect glyph =
      test::GlyphBounds("Ab", static_cast<HFONT>(handle.get()), DT_LEFT | DT_TOP, RECT{0, 0, 200, 60});
  // Kept now, because the second Load makes the label wider than its text.
  const int text_width = label->Width();
  EXPECT_GE(text_width, glyph.right);
  EXPECT_GE(label->Height(), glyph.bottom);
  const PixelRect inside{10, 10, 10 + label->Width(), 10 + label->Height()};
  EXPECT_EQ(test::Describe(test::BoundsOfOther(h.Painted(), inside, Rgb{0, 0, 0})),
            test::Describe(PixelRect{10 + glyph.left, 10 + glyph.top, 10 + glyph.right, 10 + glyph.bottom}));

  // Place, font and caption are not given again and are expected to stay. AutoSize goes off so
  // that the width holds the 40 extra pixels instead of following the text.
  label->Load({.Width = text_width + 40, .Alignment = ui::taRightJustify, .AutoSize = false});
  const PixelRect right =
      test::BoundsOfOther(h.Painted(), PixelRect{10, 10, 10 + label->Width(), 10 + label->Height()}, Rgb{});
  // Right alignment puts the 40 spare pixels before the text, so ink that began at 10 + glyph.left
  // now begins at 50 + glyph.left.
  EXPECT_EQ(right.left, 10 + 40 + glyph.left);
  label->SetTransparent(true);
  // The point 12,12 is in the spare space left of the text, so it shows what is behind the label
  // and not a letter.
  EXPECT_TRUE(SameColour(PixelAt(h.Painted(), 12, 12), FormHarness::kBackground));
}

TEST(Image, DrawsItsPictureWithAlphaAndCanTakeItsSize) {
  FormHarness h;
  ui::TImage* image = h.form().CreateControl<ui::TImage>();
  const Picture picture = test::SolidPicture(30, 20, Rgb{250, 250, 250}, 255);
  image->Load({.Left = 10, .Top = 10, .AutoSize = true, .Picture = &picture});
  EXPECT_EQ(image->Width(), 30);
  EXPECT_EQ(image->Height(), 20);
  const PixelView& px = h.Painted();
  // At 10,10 with 30 by 20 pixels the picture ends at 39,29; the next column, 40, must be
  // background again.
  EXPECT_TRUE(SameColour(PixelAt(px, 39, 29), Rgb{250, 250, 250}));
  EXPECT_TRUE(SameColour(PixelAt(px, 40, 29), FormHarness::kBackground));
}

TEST(Application, ReportsAnErrorThatEscapesAHandlerAndKeepsTheWindowGoing) {
  Probes p;
  std::string reported;
  ui::Application().OnException = [&](const std::exception& e) { reported = e.what(); };
  // A plain control writes nothing to the log, so the final comparison holds the events of A
  // alone.
  ui::TControl* plain = p.h.form().CreateControl<ui::TControl>();
  plain->SetBounds(20, 100, 50, 20);
  plain->OnClick = [](ui::TObject*) { throw std::runtime_error("handler failed"); };
  p.h.Click(30, 110);
  EXPECT_EQ(reported, "handler failed");
  // The handler throws while the release is being handled, so the capture must end even when the
  // click does not return normally.
  EXPECT_EQ(p.h.form().CaptureControl(), nullptr) << "the capture ended with the release";
  p.h.Click(kA.x, kA.y);
  EXPECT_EQ(p.log.Take(), "A enter, A down L, A click, A up L") << "the window goes on";
}

// An error met while another one is reported (the report's box runs a
// modal loop, so handlers go on running) is written down, not stacked on it.
TEST(Application, AnErrorMetWhileOneIsReportedIsNotStackedOnIt) {
  Probes p;
  int reports = 0;
  ui::Application().OnException = [&](const std::exception&) {
    ++reports;
    try {
      // Thrown and caught inside the report itself, this stands in for a handler that fails during
      // the modal loop, with no box needed.
      throw std::runtime_error("failed while reported");
    } catch (...) {
      // Takes no argument, so it has to be called inside the catch block, while the error is still
      // the current exception. Were it to call OnException again, this handler would call itself
      // without end.
      ui::HandleCallbackException();
    }
  };
  ui::TControl* plain = p.h.form().CreateControl<ui::TControl>();
  plain->SetBounds(20, 100, 50, 20);
  plain->OnClick = [](ui::TObject*) { throw std::runtime_error("handler failed"); };
  p.h.Click(30, 110);
  EXPECT_EQ(reports, 1);
  p.h.Click(30, 110);
  EXPECT_EQ(reports, 2) << "the next error, once the first report is over, is reported";
}

}  // namespace
}  // namespace zandor
