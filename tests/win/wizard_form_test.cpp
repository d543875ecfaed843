// The real wizard form in the test process: its window's styles and the
// taskbar's minimise, and where the controls of its pages lie in the window.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/texts.h"
#include "win/text.h"
#include "win/unique.h"

#include "test_support.h"
#include "ui/application.h"
#include "ui/ui_lock.h"
#include "ui_harness.h"
#include "win/dib_buffer.h"
#include "wizard/main_frm.h"
#include "wizard/wizard_layout.h"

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

// A component of the form by its description's name; a missing one or one
// of another type ends the test.
template <class T>
T& Named(const ui::TMain_Frm& form, const char* name) {
  T* component = form.Component<T>(name);
  if (!component) throw std::runtime_error(std::string("the form has no such component: ") + name);
  return *component;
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

void ShowPage(ui::TMain_Frm& form, int page, int layout = ui::lmOneClick) {
  form.SetLayoutMode(layout);
  form.SelectPage(page);
  ui::Application().ProcessMessages();
}

// Where the built component of a layout row lies in the window: a control's
// place, or the edit box's window.
RECT PlaceInWindow(const ui::TMain_Frm& form, const ui::WizardControl& row) {
  if (row.kind == ui::WizardControlKind::kEdit)
    return WindowRectIn(Named<ui::TEdit>(form, row.name).Handle(), form.Handle());
  return ControlRectInWindow(Named<ui::TControl>(form, row.name), form.Handle());
}

// Whether a component is of the class its row's kind names.
bool IsOfKind(ui::TObject* component, ui::WizardControlKind kind) {
  switch (kind) {
    case ui::WizardControlKind::kAnimation:
      return dynamic_cast<ui::TAnimatedImage*>(component) != nullptr;
    case ui::WizardControlKind::kPicture:
      return dynamic_cast<ui::TImage*>(component) != nullptr;
    case ui::WizardControlKind::kButton:
      return dynamic_cast<ui::TQzButton*>(component) != nullptr;
    case ui::WizardControlKind::kCheckBox:
      return dynamic_cast<ui::TQzCheckBox*>(component) != nullptr;
    case ui::WizardControlKind::kLabel:
      return dynamic_cast<ui::TLabel*>(component) != nullptr;
    case ui::WizardControlKind::kProgressBar:
      return dynamic_cast<ui::TProgressBar*>(component) != nullptr;
    case ui::WizardControlKind::kEdit:
      return dynamic_cast<ui::TEdit*>(component) != nullptr;
  }
  return false;
}

bool ShownIn(const ui::TMain_Frm& form, const ui::WizardControl& row) {
  if (row.kind == ui::WizardControlKind::kEdit) return ::IsWindowVisible(Named<ui::TEdit>(form, row.name).Handle());
  return Named<ui::TControl>(form, row.name).Visible();
}

TEST(WizardForm, BuildsEveryControlOfTheLayoutTableOnItsPageAtItsPlace) {
  ui::TMain_Frm& form = Wizard();
  HWND window = form.Handle();
  EXPECT_EQ(Describe(WindowRectIn(form.Pages().Handle(), window)), Describe(RECT{0, 0, 681, 481}));

  // The table's places are the page's, whose display area the widened tab
  // control decides: measured on a tab control of our own.
  const POINT origin = PageOrigin(window);
  std::vector<std::string> names;
  for (const ui::WizardControl& row : ui::WizardLayout()) {
    SCOPED_TRACE(row.name);
    names.push_back(row.name);
    EXPECT_TRUE(IsOfKind(form.Component<ui::TObject>(row.name), row.kind));
    if (row.kind == ui::WizardControlKind::kEdit) {
      EXPECT_EQ(::GetParent(Named<ui::TEdit>(form, row.name).Handle()), form.Pages().Page(row.page)->Handle());
    } else {
      EXPECT_EQ(Named<ui::TControl>(form, row.name).Parent(), form.Pages().Page(row.page));
    }
    RECT expected{row.place.left, row.place.top, row.place.left + row.place.width, row.place.top + row.place.height};
    ::OffsetRect(&expected, origin.x, origin.y);
    RECT placed = PlaceInWindow(form, row);
    if (row.kind == ui::WizardControlKind::kLabel && row.place.width == 0) {
      // Sized by its text.
      EXPECT_GT(placed.right - placed.left, 0);
      EXPECT_GT(placed.bottom - placed.top, 0);
      placed.right = placed.left;
      placed.bottom = placed.top;
    }
    EXPECT_EQ(Describe(placed), Describe(expected));
  }
  // A name names one component.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name twice in the table";
}

// What the table may not get wrong whatever its numbers: in every layout of
// every page, what is shown lies inside the window and covers nothing else
// shown (the pictures under them aside), and each page's close button sits
// in the window's top right corner.
TEST(WizardForm, NoControlShownLeavesTheWindowOrCoversAnother) {
  ui::TMain_Frm& form = Wizard();
  const RECT client{0, 0, ui::kWizardWidth, ui::kWizardHeight};
  const struct {
    int page, layout;
  } screens[] = {
      {0, ui::lmOneClick}, {0, ui::lmCustom}, {0, ui::lmInstalling}, {2, ui::lmOneClick}, {3, ui::lmOneClick}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.page * 10 + screen.layout);
    ShowPage(form, screen.page, screen.layout);
    std::vector<const ui::WizardControl*> shown;
    for (const ui::WizardControl& row : ui::WizardLayout()) {
      if (row.page != screen.page || !ShownIn(form, row)) continue;
      if (row.kind == ui::WizardControlKind::kAnimation || row.kind == ui::WizardControlKind::kPicture) continue;
      shown.push_back(&row);
    }
    ASSERT_GE(shown.size(), 2u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const RECT a = PlaceInWindow(form, *shown[i]);
      RECT inside{};
      ::IntersectRect(&inside, &a, &client);
      EXPECT_TRUE(::EqualRect(&inside, &a)) << shown[i]->name << " at " << Describe(a) << " leaves the window";
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        const RECT b = PlaceInWindow(form, *shown[j]);
        RECT both{};
        EXPECT_FALSE(::IntersectRect(&both, &a, &b)) << shown[i]->name << " covers " << shown[j]->name;
      }
    }
    // The page's close button: in the corner, reached by Tab last.
    const auto close = std::find_if(shown.begin(), shown.end(), [](const ui::WizardControl* row) {
      return row->kind == ui::WizardControlKind::kButton && row->text.caption == nullptr;
    });
    ASSERT_NE(close, shown.end()) << "no close button";
    const RECT corner = PlaceInWindow(form, **close);
    EXPECT_GE(corner.right, ui::kWizardWidth - 8);
    EXPECT_LE(corner.top, 8);
  }
  ShowPage(form, 0, ui::lmOneClick);
}

// Every page's picture, the first page's animation too, so each page's edge
// line is one pixel wide all round.
TEST(WizardForm, ThePicturesOfEveryPageCoverTheWindowExactly) {
  ui::TMain_Frm& form = Wizard();
  HWND window = form.Handle();
  for (const char* name : {"Image2", "Image3", "Image4"}) {
    const ui::TControl* picture = form.Component<ui::TControl>(name);
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(Describe(ControlRectInWindow(*picture, window)), Describe(RECT{0, 0, 680, 480})) << name;
  }
}

// One element of the wizard as a screen reader reads it.
struct Element {
  std::string name;  // UTF-8
  long role = 0;
  long state = 0;
  std::string value;
  RECT place{};
};

std::string Utf8(BSTR text) {
  std::string out = text != nullptr ? win::Narrow(std::wstring_view(text, ::SysStringLen(text))) : std::string{};
  ::SysFreeString(text);
  return out;
}

VARIANT Child(long id) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// The wizard's client object, asked for as a screen reader asks.
win::ComPtr<IAccessible> ClientObject(HWND window) {
  win::ComPtr<IAccessible> object;
  EXPECT_EQ(::AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible, object.put_void()), S_OK);
  return object;
}

std::vector<Element> Elements(IAccessible& object) {
  long count = 0;
  EXPECT_EQ(object.get_accChildCount(&count), S_OK);
  std::vector<Element> out;
  for (long id = 1; id <= count; ++id) {
    const VARIANT child = Child(id);
    Element e;
    BSTR text = nullptr;
    object.get_accName(child, &text);
    e.name = Utf8(text);
    text = nullptr;
    object.get_accValue(child, &text);
    e.value = Utf8(text);
    VARIANT v;
    ::VariantInit(&v);
    EXPECT_EQ(object.get_accRole(child, &v), S_OK);
    e.role = v.lVal;
    EXPECT_EQ(object.get_accState(child, &v), S_OK);
    e.state = v.lVal;
    long left = 0, top = 0, width = 0, height = 0;
    EXPECT_EQ(object.accLocation(&left, &top, &width, &height, child), S_OK);
    e.place = RECT{left, top, left + width, top + height};
    IDispatch* dispatch = nullptr;
    EXPECT_EQ(object.get_accChild(child, &dispatch), S_FALSE) << "a simple element";
    out.push_back(e);
  }
  return out;
}

std::string RoleWord(long role) {
  switch (role) {
    case ROLE_SYSTEM_PUSHBUTTON:
      return "button";
    case ROLE_SYSTEM_CHECKBUTTON:
      return "check box";
    case ROLE_SYSTEM_TEXT:
      return "edit";
    case ROLE_SYSTEM_PROGRESSBAR:
      return "progress";
    case ROLE_SYSTEM_STATICTEXT:
      return "text";
    default:
      return std::to_string(role);
  }
}

std::string Describe(const std::vector<Element>& elements) {
  std::string out;
  for (const Element& e : elements) out += (out.empty() ? "" : " | ") + e.name + " (" + RoleWord(e.role) + ")";
  return out;
}

RECT ScreenRect(const ui::TControl& control) {
  RECT r{control.Left(), control.Top(), control.Left() + control.Width(), control.Top() + control.Height()};
  ::MapWindowPoints(control.Parent()->Handle(), HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST(WizardForm, EveryPageTellsAScreenReaderItsControlsWithNameRoleStateAndPlace) {
  test::EnsureCom();
  ui::TMain_Frm& form = Wizard();
  win::ComPtr<IAccessible> object = ClientObject(form.Handle());
  ASSERT_TRUE(object);
  BSTR title = nullptr;
  ASSERT_EQ(object->get_accName(Child(CHILDID_SELF), &title), S_OK);
  EXPECT_EQ(Utf8(title), "Zandor  安装向导");

  // Each page in reading order: top to bottom, then left to right.
  const struct {
    int page, layout;
    const char* expected;
  } pages[] = {
      {0, ui::lmOneClick, "关闭 (button) | 一键安装 (button) | 自定义 (button)"},
      // The box's label, and under the box the folder the rule makes of its
      // text (none here) and why it cannot be used.
      {0, ui::lmCustom,
       "关闭 (button) | 安装位置 (text) | 安装路径 (edit) | 浏览 (button) | 安装到： (text) | 请输入安装路径。 (text) "
       "| "
       "开始安装 (button) | 返回 (button)"},
      // The step above the bar, which is named by it; the lines of sizes and
      // time are read once they say something.
      {0, ui::lmInstalling, "关闭 (button) | 正在校验安装包… (text) | 正在校验安装包… (progress)"},
      {2, ui::lmOneClick, "关闭 (button) | 正在校验安装包… (text) | 正在校验安装包… (progress) | 取消 (button)"},
      {3, ui::lmOneClick, "关闭 (button) | 安装完成 (text) | 开机时自动启动 (check box) | 开始游戏 (button)"},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page * 10 + p.layout);
    ShowPage(form, p.page, p.layout);
    const std::vector<Element> elements = Elements(*object.get());
    EXPECT_EQ(Describe(elements), p.expected);
    for (const Element& e : elements) {
      EXPECT_EQ(e.state & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_CHECKED), 0) << e.name;
      EXPECT_GT(e.place.right - e.place.left, 0) << e.name;
    }
  }

  // Values, places and states follow the controls.
  ShowPage(form, 0, ui::lmCustom);
  std::vector<Element> custom = Elements(*object.get());
  EXPECT_EQ(custom[2].value, Named<ui::TEdit>(form, "SetupPath_edt").Text());
  EXPECT_EQ(Describe(custom[6].place), Describe(ScreenRect(Named<ui::TQzButton>(form, "QzButton1"))));
  ASSERT_TRUE(Named<ui::TQzButton>(form, "QzButton3").SetFocus());
  custom = Elements(*object.get());
  EXPECT_EQ(custom[3].state & STATE_SYSTEM_FOCUSED, STATE_SYSTEM_FOCUSED);
  VARIANT focus;
  ASSERT_EQ(object->get_accFocus(&focus), S_OK);
  EXPECT_EQ(focus.lVal, 4);

  ShowPage(form, 0, ui::lmInstalling);
  Named<ui::TProgressBar>(form, "RzProgressBar1").SetPercent(40);
  EXPECT_EQ(Elements(*object.get())[2].value, "40%");

  ShowPage(form, 3);
  Named<ui::TQzCheckBox>(form, "RzCheckBox1").Click();
  EXPECT_EQ(Elements(*object.get())[2].state & STATE_SYSTEM_CHECKED, STATE_SYSTEM_CHECKED);
  Named<ui::TQzCheckBox>(form, "RzCheckBox1").Click();

  Named<ui::TQzButton>(form, "QzButton5").SetEnabled(false);
  EXPECT_EQ(Elements(*object.get())[3].state & STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_UNAVAILABLE);
  Named<ui::TQzButton>(form, "QzButton5").SetEnabled(true);

  // The default action presses the element, once the message loop runs.
  ShowPage(form, 0, ui::lmOneClick);
  ASSERT_EQ(object->accDoDefaultAction(Child(3)), S_OK);  // 自定义
  ui::Application().ProcessMessages();
  EXPECT_EQ(form.LayoutMode(), ui::lmCustom);
  EXPECT_EQ(object->get_accChildCount(nullptr), E_POINTER);
  BSTR none = nullptr;
  EXPECT_EQ(object->get_accName(Child(99), &none), E_INVALIDARG);
  ShowPage(form, 0, ui::lmOneClick);
}

// The start page's animation runs its timer only while it can be seen and no
// install runs under it: the install's progress shows over a still picture,
// and a minimised window or another page costs nothing.
TEST(WizardForm, TheAnimationPlaysOnlyOnTheStartPageSeenWithoutAnInstallUnderIt) {
  ui::TMain_Frm& form = Wizard();
  const auto& image = Named<ui::TAnimatedImage>(form, "Image2");
  const struct {
    int page;
    int layout;
    bool runs;
  } cases[] = {
      {0, ui::lmOneClick, true},  {0, ui::lmInstalling, false}, {0, ui::lmCustom, true},
      {2, ui::lmOneClick, false}, {3, ui::lmOneClick, false},   {0, ui::lmOneClick, true},
  };
  for (const auto& c : cases) {
    ShowPage(form, c.page, c.layout);
    EXPECT_EQ(image.Running(), c.runs) << "page " << c.page << ", layout " << c.layout;
  }
  ::ShowWindow(form.Handle(), SW_MINIMIZE);
  ui::Application().ProcessMessages();
  EXPECT_FALSE(image.Running()) << "minimised";
  ::ShowWindow(form.Handle(), SW_RESTORE);
  ui::Application().ProcessMessages();
  EXPECT_TRUE(image.Running()) << "restored";
}

// What the screen shows of a window's client area: read from the display
// itself, so only what reached it counts, not what waits in the window's
// own surface.
std::vector<std::uint8_t> ScreenPixels(HWND window, int width, int height) {
  win::DibBuffer copy(width, height);
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  HDC screen = ::GetDC(nullptr);
  ::BitBlt(copy.dc(), 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  ::ReleaseDC(nullptr, screen);
  const PixelView& pixels = copy.Pixels();
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rgb.insert(rgb.end(), pixels.Pixel(x, y), pixels.Pixel(x, y) + 3);
  return rgb;
}

// The frames come from the animation's clock while the UI thread waits in
// its loop, never while it works, and each reaches the screen as it is
// drawn, with no paint message and without the UI thread waking: right
// after a frame, the screen shows exactly the page's back buffer.
TEST(WizardForm, TheAnimationsFramesComeWhileTheLoopWaitsAndEachReachesTheScreen) {
  ui::TMain_Frm& form = Wizard();
  ShowPage(form, 0, ui::lmOneClick);
  const auto& image = Named<ui::TAnimatedImage>(form, "Image2");
  ASSERT_TRUE(image.Running());
  const ui::TWinControl& page = *image.Parent();
  const int width = page.BackBuffer()->width(), height = page.BackBuffer()->height();
  const std::vector<std::uint8_t> before = ScreenPixels(page.Handle(), width, height);
  const int first = image.Animation()->CurrentFrame();
  // Working, holding the UI, for longer than a frame lasts: the animation's
  // clock waits for the UI.
  const auto worked = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  EXPECT_TRUE(test::WaitUntil([&] { return std::chrono::steady_clock::now() >= worked && ui::UiLock::Waiting() > 0; }))
      << "the animation's clock does not wait for the UI";
  EXPECT_EQ(image.Animation()->CurrentFrame(), first);

  // The page is a little larger than the window, which shows only its
  // client area of it.
  RECT shown{};
  ::GetClientRect(form.Handle(), &shown);
  ::MapWindowPoints(form.Handle(), page.Handle(), reinterpret_cast<POINT*>(&shown), 2);
  const auto differing = [&](const std::vector<std::uint8_t>& screen) {
    const PixelView& buffer = page.BackBuffer()->Pixels();
    int differ = 0;
    for (int y = shown.top; y < shown.bottom; ++y)
      for (int x = shown.left; x < shown.right; ++x)
        if (std::memcmp(buffer.Pixel(x, y), &screen[(static_cast<std::size_t>(y) * width + x) * 3], 3) != 0) ++differ;
    return differ;
  };
  // The first frame may go out with the next one: the UI thread's last wait
  // for a message sent everything, so that frame's copy starts a new batch.
  int seen = first;
  for (int frame = 0; frame < 8; ++frame) {
    const auto until = std::chrono::steady_clock::now() + test::kWaitBound;
    while (image.Animation()->CurrentFrame() == seen && std::chrono::steady_clock::now() < until) {
      ui::UiLock::LetGo wait;
      ::Sleep(1);
    }
    ASSERT_NE(image.Animation()->CurrentFrame(), seen) << "no frame came";
    seen = image.Animation()->CurrentFrame();
    // The lock is held again: no frame comes while the screen is read.
    if (frame > 0) {
      EXPECT_EQ(differing(ScreenPixels(page.Handle(), width, height)), 0)
          << "pixels where the screen does not show frame " << seen;
    }
  }
  EXPECT_FALSE(::GetUpdateRect(page.Handle(), nullptr, FALSE)) << "no paint pending";
  EXPECT_NE(ScreenPixels(page.Handle(), width, height), before) << "the frames changed what the screen shows";
}

// The controls Tab reaches, as names of the form's components.
std::string FocusName(ui::TMain_Frm& form) {
  for (const char* name :
       {"QzButton1", "QzButton2", "QzButton3", "QzButton8", "QzButton5", "QzButton10", "RzCheckBox1"})
    if (Named<ui::TControl>(form, name).Focused()) return name;
  if (::GetFocus() == Named<ui::TEdit>(form, "SetupPath_edt").Handle()) return "SetupPath_edt";
  return "none";
}

std::vector<std::uint8_t> PixelsOf(const ui::TControl& control) {
  const PixelView& view = control.Parent()->BackBuffer()->Pixels();
  std::vector<std::uint8_t> out;
  for (int y = control.Top(); y < control.Top() + control.Height(); ++y)
    for (int x = control.Left(); x < control.Left() + control.Width(); ++x)
      out.insert(out.end(), view.Pixel(x, y), view.Pixel(x, y) + 3);
  return out;
}

TEST(WizardForm, TabMovesAVisibleFocusThroughThePageAndSpaceOrEnterPressesIt) {
  ui::TMain_Frm& form = Wizard();
  ShowPage(form, 0, ui::lmOneClick);
  ::SetForegroundWindow(form.Handle());
  ::SetFocus(form.Handle());
  Named<ui::TQzButton>(form, "QzButton1").Repaint();
  const std::vector<std::uint8_t> unfocused = PixelsOf(Named<ui::TQzButton>(form, "QzButton1"));

  // Round the page: the buttons, then the corner close button, and back.
  std::string order;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(form.HandleDialogKey(VK_TAB));
    order += FocusName(form) + " ";
  }
  EXPECT_EQ(order, "QzButton1 QzButton2 QzButton8 QzButton1 ");
  form.SelectNext(false);
  EXPECT_EQ(FocusName(form), "QzButton8") << "backwards, round the start";
  form.SelectNext(true);

  // The focus is drawn on the button, and only while it is there.
  ui::Application().ProcessMessages();
  Named<ui::TSurface>(form, "TabSheet1").Repaint();
  EXPECT_NE(PixelsOf(Named<ui::TQzButton>(form, "QzButton1")), unfocused);
  form.SelectNext(true);
  ui::Application().ProcessMessages();
  Named<ui::TSurface>(form, "TabSheet1").Repaint();
  EXPECT_EQ(PixelsOf(Named<ui::TQzButton>(form, "QzButton1")), unfocused);

  // Space presses the focused button; Tab through a message, as the loop
  // delivers it, reaches the folder box, where Space is typed, not a press.
  ASSERT_EQ(FocusName(form), "QzButton2");
  ASSERT_TRUE(form.HandleDialogKey(VK_SPACE));
  EXPECT_EQ(form.LayoutMode(), ui::lmCustom);
  ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
  ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_TAB, 0);
  ui::Application().ProcessMessages();
  EXPECT_EQ(FocusName(form), "SetupPath_edt") << "after the corner button, round to the first in the page";
  EXPECT_FALSE(form.HandleDialogKey(VK_SPACE));
  order.clear();
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(form.HandleDialogKey(VK_TAB));
    order += FocusName(form) + " ";
  }
  EXPECT_EQ(order, "QzButton3 QzButton1 QzButton2 QzButton8 ");
  // Enter presses the focused "返回" rather than the page's main button.
  form.SelectNext(false);
  ASSERT_TRUE(form.HandleDialogKey(VK_RETURN));
  EXPECT_EQ(form.LayoutMode(), ui::lmOneClick);

  // A control that is hidden or disabled is passed by.
  ShowPage(form, 3);
  Named<ui::TQzButton>(form, "QzButton5").SetEnabled(false);
  order.clear();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(form.HandleDialogKey(VK_TAB));
    order += FocusName(form) + " ";
  }
  EXPECT_EQ(order, "RzCheckBox1 QzButton10 RzCheckBox1 ");
  Named<ui::TQzButton>(form, "QzButton5").SetEnabled(true);
  ASSERT_TRUE(form.HandleDialogKey(VK_SPACE));
  EXPECT_TRUE(Named<ui::TQzCheckBox>(form, "RzCheckBox1").Checked());
  Named<ui::TQzCheckBox>(form, "RzCheckBox1").Click();
  ShowPage(form, 0, ui::lmOneClick);
}

// The form moved to a screen of 144 or 192 pixels per inch, as the system
// tells it, and back.
void ChangeDpi(ui::TMain_Frm& form, int dpi, const RECT& suggested) {
  ::SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

RECT Scaled(const RECT& r, int dpi) {
  return RECT{::MulDiv(r.left, dpi, 96), ::MulDiv(r.top, dpi, 96), ::MulDiv(r.right, dpi, 96),
              ::MulDiv(r.bottom, dpi, 96)};
}

// The relative luminance of a colour (sRGB), 0 for black to 1 for white.
double Luminance(Rgb c) {
  const auto channel = [](std::uint8_t v) {
    const double x = v / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The contrast of a button's caption, measured on its rendered pixels: the
// caption's full strokes (what its paint made close_by white) against the
// pixels within two of them that are not strokes (the face, the strokes'
// soft edges and whatever outline or shadow lies there), mean luminance
// against mean luminance, as (L1 + 0.05) / (L2 + 0.05).
double CaptionContrast(ui::TQzButton& button) {
  const int w = button.Width(), h = button.Height();
  win::DibBuffer with(w, h), without(w, h);
  button.PaintTo(with, 0, 0);
  button.SetShowCaption(false);
  button.PaintTo(without, 0, 0);
  button.SetShowCaption(true);
  std::vector<char> stroke(static_cast<std::size_t>(w * h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb a = test::PixelAt(with.Pixels(), x, y), b = test::PixelAt(without.Pixels(), x, y);
      const bool changed = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
      stroke[static_cast<std::size_t>(y * w + x)] = changed && Luminance(a) >= 0.8;
    }
  double strokes = 0, around = 0;
  int stroke_count = 0, around_count = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double l = Luminance(test::PixelAt(with.Pixels(), x, y));
      if (stroke[static_cast<std::size_t>(y * w + x)]) {
        strokes += l;
        ++stroke_count;
        continue;
      }
      bool close_by = false;
      for (int dy = -2; dy <= 2 && !close_by; ++dy)
        for (int dx = -2; dx <= 2 && !close_by; ++dx) {
          const int nx = x + dx, ny = y + dy;
          close_by = nx >= 0 && ny >= 0 && nx < w && ny < h && stroke[static_cast<std::size_t>(ny * w + nx)];
        }
      if (close_by) {
        around += l;
        ++around_count;
      }
    }
  if (stroke_count == 0 || around_count == 0) return 0;
  return (strokes / stroke_count + 0.05) / (around / around_count + 0.05);
}

// Every caption of the wizard stands out of its button at least 3:1 as the
// button is first seen (measured: the amber buttons 4.0 and 3.9, the glass
// ones 3.6 to 4.3; white on the amber alone was 2.0 there).
TEST(WizardForm, EveryButtonsCaptionHasAtLeastThreeToOneContrastWithItsFace) {
  ui::TMain_Frm& form = Wizard();
  for (int page : {2, 3, 0}) ShowPage(form, page, ui::lmCustom);
  for (const ui::WizardControl& row : ui::WizardLayout()) {
    if (row.kind != ui::WizardControlKind::kButton || row.text.caption == nullptr) continue;
    SCOPED_TRACE(row.name);
    auto& button = Named<ui::TQzButton>(form, row.name);
    const double contrast = CaptionContrast(button);
    EXPECT_GE(contrast, 3.0);
  }
}

// Where the folder box's text lies in it: the room above and below its line
// (an EDIT draws its line at the top of its client area, as high as its
// font's line) and whether that line is whole.
struct TextRoom {
  long above, below;
  bool whole;
};

TextRoom TextRoomOf(HWND box) {
  RECT window{};
  ::GetWindowRect(box, &window);
  RECT client{};
  ::GetClientRect(box, &client);
  ::MapWindowPoints(box, nullptr, reinterpret_cast<POINT*>(&client), 2);
  HDC dc = ::GetDC(box);
  const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(box, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(box, dc);
  const long line = metrics.tmHeight;
  return TextRoom{client.top - window.top, window.bottom - (client.top + line), client.bottom - client.top >= line};
}

TEST(WizardForm, FollowsAMoveToAScreenOfOtherPixelsPerInchAndBack) {
  ui::TMain_Frm& form = Wizard();
  ShowPage(form, 0, ui::lmCustom);
  HWND window = form.Handle();
  const char* const names[] = {"QzButton1", "QzButton2", "QzButton3", "QzButton8", "Image3", "RzCheckBox1"};
  std::vector<RECT> at_96;
  for (const char* name : names) at_96.push_back(ControlRectInWindow(Named<ui::TControl>(form, name), window));
  const HWND box = Named<ui::TEdit>(form, "SetupPath_edt").Handle();
  const RECT box_at_96 = WindowRectIn(box, window);
  const TextRoom room_at_96 = TextRoomOf(box);
  EXPECT_LE(std::abs(room_at_96.above - room_at_96.below), 1) << room_at_96.above << " above, " << room_at_96.below;
  EXPECT_TRUE(room_at_96.whole);
  RECT window_at_96{};
  ::GetWindowRect(window, &window_at_96);

  for (const int dpi : {144, 192}) {
    SCOPED_TRACE(dpi);
    const RECT suggested{40, 30, 40 + 680 * dpi / 96, 30 + 480 * dpi / 96};
    ChangeDpi(form, dpi, suggested);
    RECT placed{};
    ::GetWindowRect(window, &placed);
    EXPECT_EQ(Describe(placed), Describe(suggested)) << "the system's rectangle";
    EXPECT_EQ(Describe(WindowRectIn(form.Pages().Handle(), window)), Describe(Scaled(RECT{0, 0, 681, 481}, dpi)));
    for (std::size_t i = 0; i < std::size(names); ++i)
      EXPECT_EQ(Describe(ControlRectInWindow(Named<ui::TControl>(form, names[i]), window)),
                Describe(Scaled(at_96[i], dpi)))
          << names[i];
    EXPECT_EQ(Describe(WindowRectIn(box, window)), Describe(Scaled(box_at_96, dpi))) << "the folder box";
    // Its text in the middle of its height at every scale.
    const TextRoom room = TextRoomOf(box);
    EXPECT_LE(std::abs(room.above - room.below), 1) << room.above << " above, " << room.below << " below";
    EXPECT_TRUE(room.whole);

    // The pictures were decoded again for the scale: drawn at their size.
    const auto& button = Named<ui::TQzButton>(form, "QzButton1");
    EXPECT_EQ(button.Image().width, 1072 * dpi / 96);
    // The other pages' pictures are decoded when their page is shown, at the
    // window's scale.
    ShowPage(form, 2);
    EXPECT_EQ(Named<ui::TImage>(form, "Image3").Picture().width, 680 * dpi / 96);
    ShowPage(form, 0, ui::lmCustom);
    // The animation takes its 2x art, shown over the page at the scale.
    const auto& animation = Named<ui::TAnimatedImage>(form, "Image2");
    EXPECT_EQ(animation.ArtScale(), 2);
    EXPECT_EQ(animation.Animation()->Canvas().width, 1360);
    EXPECT_EQ(animation.Width(), 680 * dpi / 96);

    // A press at the button's scaled place reaches it.
    const auto& page = Named<ui::TSurface>(form, "TabSheet1");
    const POINT centre{button.Left() + button.Width() / 2, button.Top() + button.Height() / 2};
    EXPECT_EQ(page.ControlAt(centre, false), &button);
    EXPECT_NE(page.ControlAt(POINT{button.Left() + button.Width() + 1, centre.y}, false), &button);
  }

  ChangeDpi(form, 96, window_at_96);
  for (std::size_t i = 0; i < std::size(names); ++i)
    EXPECT_EQ(Describe(ControlRectInWindow(Named<ui::TControl>(form, names[i]), window)), Describe(at_96[i]))
        << "back at 96: " << names[i];
  EXPECT_EQ(Describe(WindowRectIn(box, window)), Describe(box_at_96));
  EXPECT_EQ(Named<ui::TQzButton>(form, "QzButton1").Image().width, 1072);
  const auto& animation = Named<ui::TAnimatedImage>(form, "Image2");
  EXPECT_EQ(animation.ArtScale(), 1);
  EXPECT_EQ(animation.Animation()->Canvas().width, 680);
  EXPECT_EQ(animation.Width(), 680);
  ShowPage(form, 0, ui::lmOneClick);
}

}  // namespace
}  // namespace zandor
