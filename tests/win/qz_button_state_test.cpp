// The image button's state rules, driven by real mouse messages to a real
// window: the events fired and the PaintState reached.
#include <gtest/gtest.h>

#include <functional>

#include "ui/qz_button.h"
#include "ui_harness.h"

namespace zandor {
namespace {

using test::EventLog;
using test::FormHarness;
using ui::PaintState;
using ui::TQzButton;

// Sends mouse messages to a form with two image buttons and checks two results: the text of the
// events logged for the first button, and the PaintState it ends in. A table covers single
// gestures, and separate tests cover repainting, the Down lock, groups, the order in which a
// description is applied and the starting values. The last test goes through the system's input
// queue instead of the harness. Taking the log also empties it, so a later check in the same test
// sees the newer events alone.
constexpr POINT kIn{50, 40};      // inside the first button (20, 20, 100 x 40)
constexpr POINT kOut{5, 150};     // on the form, over no control
constexpr POINT kOther{250, 40};  // inside the second button (200, 20, 100 x 40)

// The form must stay the first member: members are initialised in the order of declaration, and
// both buttons are created on it. Events are logged for a alone; b serves as its neighbour.
struct Buttons {
  FormHarness h;
  TQzButton* a = h.form().CreateControl<TQzButton>();
  TQzButton* b = h.form().CreateControl<TQzButton>();
  EventLog log;
  Buttons() {
    a->SetBounds(20, 20, 100, 40);
    b->SetBounds(200, 20, 100, 40);
    log.Watch(a);
  }
};

TEST(QzButtonState, FollowsTheStateTable) {
  struct Case {
    const char* name;
    // May be left empty, which means the button is used as created.
    std::function<void(Buttons&)> setup;
    std::function<void(FormHarness&)> act;
    const char* events;
    PaintState state;
  };
  const Case cases[] = {
      {"enter and leave",
       {},
       [](FormHarness& h) {
         h.Move(kIn.x, kIn.y);
         h.Move(kOut.x, kOut.y);
       },
       "enter, exit",
       ui::psNormal},
      {"click, release inside",
       {},
       [](FormHarness& h) {
         // On release the click is fired before the mouse-up event, and the state returns to over
         // because the mouse is still inside.
         h.Move(kIn.x, kIn.y);
         h.Click(kIn.x, kIn.y);
       },
       "enter, down L, click, up L",
       ui::psOver},
      {"release outside",
       {},
       [](FormHarness& h) {
         h.Move(kIn.x, kIn.y);
         h.Press(ui::mbLeft, kIn.x, kIn.y);
         h.Move(kOut.x, kOut.y);
         // The button still gets the mouse-up although the mouse has left it, but no click.
         h.Release(ui::mbLeft, kOut.x, kOut.y);
       },
       "enter, down L, exit, up L",
       ui::psNormal},
      {"press without a move first",
       {},
       [](FormHarness& h) { h.Press(ui::mbLeft, kIn.x, kIn.y); },
       "enter, down L",
       ui::psDown},
      {"right press",
       {},
       [](FormHarness& h) {
         // A press of another button than the left is not reported and does not change the state;
         // just its release is logged.
         h.Move(kIn.x, kIn.y);
         h.Press(ui::mbRight, kIn.x, kIn.y);
         h.Release(ui::mbRight, kIn.x, kIn.y);
       },
       "enter, up R",
       ui::psOver},
      {"middle press",
       {},
       [](FormHarness& h) {
         h.Move(kIn.x, kIn.y);
         h.Press(ui::mbMiddle, kIn.x, kIn.y);
         h.Release(ui::mbMiddle, kIn.x, kIn.y);
       },
       "enter, up M",
       ui::psOver},
      {"double click",
       {},
       [](FormHarness& h) {
         // The second press is reported as a double click and then as a down marked double. Its
         // release fires no second click and leaves psNormal, although the mouse is still inside.
         h.Move(kIn.x, kIn.y);
         h.Click(kIn.x, kIn.y);
         h.DoubleClick(kIn.x, kIn.y);
         h.Release(ui::mbLeft, kIn.x, kIn.y);
       },
       "enter, down L, click, up L, dblclick, down L double, up L",
       ui::psNormal},
      {"disabled", [](Buttons& s) { s.a->SetEnabled(false); },
       [](FormHarness& h) {
         h.Move(kIn.x, kIn.y);
         h.Click(kIn.x, kIn.y);
         h.Move(kOut.x, kOut.y);
       },
       "", ui::psDisabled},
      {"blDownImage click", [](Buttons& s) { s.a->SetButtonLayout(ui::blDownImage); },
       [](FormHarness& h) {
         // With this layout the button ends in psNormal after a click and not in psOver, as the
         // default layout does.
         h.Move(kIn.x, kIn.y);
         h.Click(kIn.x, kIn.y);
       },
       "enter, down L, click, up L", ui::psNormal},
      {"blDownImage whose OnClick sets Down locks",
       [](Buttons& s) {
         s.a->SetButtonLayout(ui::blDownImage);
         // This handler replaces the one the log installed, so it has to add the click to the log
         // itself.
         s.a->OnClick = [&s](ui::TObject*) {
           s.log.Add("click");
           s.a->SetDown(true);
         };
       },
       [](FormHarness& h) {
         // Once the first click has set Down, leaving, entering and pressing log nothing more. The
         // second release still gives a click and a mouse-up, because the button is showing
         // psDown.
         h.Move(kIn.x, kIn.y);
         h.Click(kIn.x, kIn.y);
         h.Move(kOut.x, kOut.y);
         h.Move(kIn.x, kIn.y);
         h.Click(kIn.x, kIn.y);
       },
       "enter, down L, click, up L, click, up L", ui::psDown},
      {"disabled and enabled again while Down, blDownImage",
       [](Buttons& s) {
         s.a->SetButtonLayout(ui::blDownImage);
         // Down has to be set before disabling, since a disabled button ignores it. After
         // enabling, the button is locked but shows psNormal, and a click on it yields the
         // mouse-up alone.
         s.a->SetDown(true);
         s.a->SetEnabled(false);
         s.a->SetEnabled(true);
       },
       [](FormHarness& h) {
         h.Move(kIn.x, kIn.y);
         h.Click(kIn.x, kIn.y);
       },
       "up L", ui::psNormal},
  };
  for (const Case& c : cases) {
    // A new form and new buttons for each case, so no state or logged event passes to the next
    // one.
    Buttons s;
    // Calling an empty std::function throws std::bad_function_call.
    if (c.setup) c.setup(s);
    c.act(s.h);
    EXPECT_EQ(s.log.Take(), c.events) << c.name;
    EXPECT_EQ(s.a->State(), c.state) << c.name;
  }
}

TEST(QzButtonState, EachStepRepaintsAtOnceWithTheFrameOfItsState) {
  Buttons s;
  // In the order of the PaintState values, so the state itself is the index of the expected
  // colour.
  const Rgb colours[4] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {90, 90, 90}};
  s.a->SetOneImage(true);
  s.a->SetImage(test::Strip(100, 40, colours, 255));
  // Fills the back buffer once, so the first check below has something to read.
  s.h.Painted();
  // No paint message is handled below: the buffer shows what each rule repainted.
  auto shown = [&] { return test::PixelAt(s.h.form().BackBuffer()->Pixels(), 60, 30); };
  EXPECT_TRUE(test::SameColour(shown(), colours[ui::psNormal]));
  s.h.Move(kIn.x, kIn.y);
  EXPECT_TRUE(test::SameColour(shown(), colours[ui::psOver]));
  s.h.Press(ui::mbLeft, kIn.x, kIn.y);
  EXPECT_TRUE(test::SameColour(shown(), colours[ui::psDown]));
  s.h.Release(ui::mbLeft, kIn.x, kIn.y);
  EXPECT_TRUE(test::SameColour(shown(), colours[ui::psOver]));
  s.a->SetEnabled(false);
  EXPECT_TRUE(test::SameColour(shown(), colours[ui::psDisabled]));
}

TEST(QzButtonState, ALockedButtonWaitsForDownToBeCleared) {
  Buttons s;
  s.a->SetButtonLayout(ui::blDownImage);
  s.a->SetDown(true);
  s.a->SetEnabled(false);
  EXPECT_EQ(s.a->State(), ui::psDisabled);
  EXPECT_TRUE(s.a->Down()) << "disabling keeps Down";
  s.a->SetEnabled(true);
  s.h.Move(kIn.x, kIn.y);
  s.h.Click(kIn.x, kIn.y);
  EXPECT_EQ(s.log.Take(), "up L") << "locked, and not showing psDown: no press, no click";
  // Clearing Down ends the lock at once: the next click is complete again, without the mouse
  // having to leave and return.
  s.a->SetDown(false);
  s.h.Click(kIn.x, kIn.y);
  EXPECT_EQ(s.log.Take(), "down L, click, up L");
  EXPECT_EQ(s.a->State(), ui::psNormal);
}

TEST(QzButtonState, DownIsIgnoredWhileDisabled) {
  Buttons s;
  s.a->SetEnabled(false);
  s.a->SetDown(true);
  // Differs from disabling a button that is already down, which keeps its Down.
  EXPECT_FALSE(s.a->Down());
  EXPECT_EQ(s.a->State(), ui::psDisabled);
}

TEST(QzButtonState, APressReleasesTheGroupIncludingGroupZero) {
  // 0 is the GroupID a button starts with. A mouse press treats it as a group like 7.
  for (int group : {0, 7}) {
    Buttons s;
    TQzButton* disabled = s.h.form().CreateControl<TQzButton>();
    disabled->SetBounds(20, 100, 50, 20);
    for (TQzButton* button : {s.a, s.b, disabled}) {
      button->SetButtonLayout(ui::blDownImage);
      button->SetGroupID(group);
    }
    // This one goes down and is disabled before a is set. In group 7 setting Down releases enabled
    // siblings, so in another order the two could not both be down at the start.
    disabled->SetDown(true);
    disabled->SetEnabled(false);
    s.a->SetDown(true);
    ASSERT_TRUE(s.a->Down() && disabled->Down());
    // The button stays pressed, so b is still in psDown when it is checked below.
    s.h.Press(ui::mbLeft, kOther.x, kOther.y);
    EXPECT_FALSE(s.a->Down()) << "group " << group;
    EXPECT_EQ(s.a->State(), ui::psNormal) << "group " << group;
    EXPECT_TRUE(disabled->Down()) << "a disabled sibling stays down, group " << group;
    EXPECT_EQ(s.b->State(), ui::psDown);
  }
}

TEST(QzButtonState, SettingDownReleasesTheGroupOnlyWhenItIsNotZero) {
  for (int group : {0, 7}) {
    Buttons s;
    s.a->SetGroupID(group);
    s.b->SetGroupID(group);
    s.a->SetDown(true);
    s.b->SetDown(true);
    // In group 7 setting b releases a, while in group 0 both stay down. A mouse press makes no
    // such exception for 0.
    EXPECT_EQ(s.a->Down(), group == 0) << "group " << group;
    EXPECT_TRUE(s.b->Down());
  }
}

TEST(QzButtonState, ADescriptionAppliesDownBeforeGroupIdAndEnabled) {
  Buttons s;
  // With a down in group 3, an early GroupID in the description would show as a being released.
  s.a->SetGroupID(3);
  s.a->SetDown(true);
  s.b->Load({.ButtonLayout = ui::blDownImage, .Down = true, .GroupID = 3, .Enabled = false});
  EXPECT_TRUE(s.b->Down()) << "Down was set while the button was still enabled";
  EXPECT_EQ(s.b->State(), ui::psDisabled);
  EXPECT_TRUE(s.a->Down()) << "and while its GroupID was still 0: no sibling released";
}

TEST(QzButtonState, AProgramWithoutTheBadgeCannotMakeButtons) {
  // kernel32.dll is a module loaded in the process that has no badge resource, so the
  // constructor's lookup must fail.
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  try {
    TQzButton button(kernel);
    ADD_FAILURE() << "made a button without its badge";
  } catch (const std::exception& e) {
    // The message must name the resource, so that whoever reads it can tell what the program
    // lacks.
    EXPECT_NE(std::string(e.what()).find("Qz_Btn_Number"), std::string::npos) << e.what();
  }
}

TEST(QzButtonState, ARealClickThroughTheSystemsInputReachesTheButton) {
  Buttons s;
  RECT window{};
  ASSERT_TRUE(::GetWindowRect(s.h.window(), &window));
  // Screen position of kIn, counted from the window's corner.
  const int x = window.left + kIn.x;
  const int y = window.top + kIn.y;
  auto input = [](DWORD flags, int sx, int sy) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute input runs from 0 to 65535 across the screen: at a width of 1920, x = 960 becomes
    // 960 x 65535 / 1919 = 32784. The LL suffix does the product in 64 bits.
    in.mi.dx = static_cast<LONG>(sx * 65535LL / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = static_cast<LONG>(sy * 65535LL / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    return in;
  };
  INPUT inputs[] = {input(0, x, y), input(MOUSEEVENTF_LEFTDOWN, x, y), input(MOUSEEVENTF_LEFTUP, x, y)};
  ASSERT_EQ(::SendInput(3, inputs, sizeof(INPUT)), 3u);
  bool released = false;
  // Set after SendInput and still in time, because the messages wait in the queue until the loop
  // below dispatches them. It replaces the log's own handler and therefore logs the event too.
  s.a->OnMouseUp = [&](ui::TObject*, ui::TMouseButton, ui::TShiftState, int, int) {
    s.log.Add("up L");
    released = true;
  };
  const DWORD start = ::GetTickCount();
  // Unsigned subtraction keeps the elapsed time right even when the tick count wraps to 0. After
  // 10 seconds the loop gives up and the log check fails.
  while (!released && ::GetTickCount() - start < 10000) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  EXPECT_EQ(s.log.Take(), "enter, down L, click, up L");
  EXPECT_EQ(s.a->State(), ui::psOver);
}

}  // namespace
}  // namespace zandor
