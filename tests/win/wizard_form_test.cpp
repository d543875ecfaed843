// The real wizard form in the test process: its window's styles and the
// taskbar's minimise, and where the controls of its pages lie in the window.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "ui/application.h"
#include "ui/main_frm.h"
#include "ui_harness.h"

namespace zandor {
namespace {

// The wizard as start-up makes it, shown. One per test process.
ui::TMain_Frm& Wizard() {
  static ui::TMain_Frm* form = [] {
    ui::Application().Initialize();
    ui::TMain_Frm* made = ui::Application().CreateForm<ui::TMain_Frm>();
    made->Show();
    return made;
  }();
  return *form;
}

RECT WindowRectIn(HWND window, HWND ancestor) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(HWND_DESKTOP, ancestor, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT ControlRectInWindow(const ui::TControl& control, HWND window) {
  RECT r{control.Left(), control.Top(), control.Left() + control.Width(), control.Top() + control.Height()};
  ::MapWindowPoints(control.Parent()->Handle(), window, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Describe(const RECT& r) { return test::Describe(PixelRect{r.left, r.top, r.right, r.bottom}); }

// Where a page's display area starts in a 681 x 481 tab control without
// tabs, widened by 6 pixels on every side: measured on a control of our own.
POINT PageOrigin(HWND parent) {
  HWND tab = ::CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD, 0, 0, 681, 481, parent, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  RECT area{};
  ::GetClientRect(tab, &area);
  ::SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  ::DestroyWindow(tab);
  ::InflateRect(&area, 6, 6);
  return POINT{area.left, area.top};
}

TEST(WizardForm, IsBorderlessWithSystemMenuAndMinimiseAndTheTaskbarCanMinimiseIt) {
  HWND window = Wizard().Handle();
  const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_NE(style & WS_POPUP, 0);
  EXPECT_NE(style & WS_SYSMENU, 0);
  EXPECT_NE(style & WS_MINIMIZEBOX, 0);
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(Describe(client), Describe(RECT{0, 0, 680, 480}));

  // A click on the taskbar button of the active window, then on that of the
  // minimised one.
  RECT before{};
  ::GetWindowRect(window, &before);
  ::SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(::IsIconic(window));
  ::SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(::IsIconic(window));
  EXPECT_TRUE(::IsWindowVisible(window));
  RECT after{};
  ::GetWindowRect(window, &after);
  EXPECT_EQ(Describe(after), Describe(before));
}

TEST(WizardForm, PlacesEveryControlOfTheFirstPageWhereTheFormsDescriptionPutsIt) {
  ui::TMain_Frm& form = Wizard();
  HWND window = form.Handle();
  EXPECT_EQ(Describe(WindowRectIn(form.Pages().Handle(), window)), Describe(RECT{0, 0, 681, 481}));

  // The description's coordinates are those of the page, whose display area
  // the widened tab control decides.
  const POINT origin = PageOrigin(window);
  const struct {
    const char* name;
    RECT in_page;
  } controls[] = {
      {"Image2", {2, 0, 2 + 680, 480}},
      {"QzButton1", {168, 384, 168 + 270, 384 + 68}},
      {"QzButton2", {441, 419, 441 + 56, 419 + 24}},
      {"QzButton8", {661, 8, 661 + 15, 8 + 15}},
  };
  for (const auto& c : controls) {
    const ui::TControl* control = form.ControlNamed(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    ASSERT_EQ(control->Parent(), form.Pages().Page(0)) << c.name;
    RECT expected = c.in_page;
    ::OffsetRect(&expected, origin.x, origin.y);
    EXPECT_EQ(Describe(ControlRectInWindow(*control, window)), Describe(expected)) << c.name;
  }
}

TEST(WizardForm, ThePicturesOfTheOtherPagesCoverTheWindowExactly) {
  ui::TMain_Frm& form = Wizard();
  HWND window = form.Handle();
  for (const char* name : {"Image3", "Image4"}) {
    const ui::TControl* picture = form.ControlNamed(name);
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(Describe(ControlRectInWindow(*picture, window)), Describe(RECT{0, 0, 680, 480})) << name;
  }
}

}  // namespace
}  // namespace zandor
