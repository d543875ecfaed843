// The installing view's words and the taskbar button's progress. There is no
// taskbar on the tests' screen (Wine's taskbar list takes every call and
// shows nothing, and no shell sends TaskbarButtonCreated), so the button is
// watched through a taskbar list of the test's own: what the class asks of
// the system and what it puts on the button, the form's window among them.
#include <gtest/gtest.h>

#include <shobjidl.h>

#include <memory>
#include <string>
#include <vector>

#include "core/texts.h"
#include "ui/application.h"
#include "ui/label.h"
#include "ui/progress_bar.h"
#include "ui/taskbar_progress.h"
#include "ui_harness.h"
#include "wizard/install_worker.h"
#include "wizard/main_frm.h"
#include "wizard/progress_view.h"

namespace zandor {
namespace {

using Log = std::vector<std::string>;

// Records what is put on the button: "state N" (a TBPFLAG) and "value P".
class RecordingTaskbarList final : public ITaskbarList3 {
 public:
  explicit RecordingTaskbarList(std::shared_ptr<Log> log, HWND expected) : log_(std::move(log)), expected_(expected) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_ITaskbarList && iid != IID_ITaskbarList2 && iid != IID_ITaskbarList3) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<ITaskbarList3*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE HrInit() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE AddTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND window, ULONGLONG done, ULONGLONG total) override {
    log_->push_back(Checked(window) + "value " + std::to_string(done) + "/" + std::to_string(total));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND window, TBPFLAG state) override {
    log_->push_back(Checked(window) + "state " + std::to_string(state));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND, HWND, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND, UINT, LPTHUMBBUTTON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND, HIMAGELIST) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND, HICON, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND, LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND, RECT*) override { return S_OK; }

 private:
  std::string Checked(HWND window) const { return window == expected_ ? "" : "other window: "; }

  std::shared_ptr<Log> log_;
  HWND expected_;
  ULONG references_ = 1;
};

// A system whose filter and taskbar list are the test's: each message let in
// is logged as "allow NAME" (its window kept in allowed), each list made as
// "list".
struct RecordingSystem {
  std::shared_ptr<Log> log = std::make_shared<Log>();
  HWND window = nullptr;
  HWND allowed = nullptr;

  ui::TTaskbarProgress::System Make() {
    return {.allow_message =
                [this](HWND asked, UINT message) {
                  allowed = asked;
                  log->push_back(message == ::RegisterWindowMessageW(L"TaskbarButtonCreated") ? "allow button-created"
                                                                                              : "allow another");
                  return true;
                },
            .make_list =
                [this] {
                  log->push_back("list");
                  win::ComPtr<ITaskbarList3> list;
                  *list.put() = new RecordingTaskbarList(log, window);
                  return list;
                }};
  }
  std::string Take() {
    std::string joined;
    for (const std::string& entry : *log) joined += (joined.empty() ? "" : ", ") + entry;
    log->clear();
    return joined;
  }
};

// A shown form whose taskbar progress goes to a recording system.
struct RecordedForm {
  RecordedForm() {
    system.window = h.window();
    taskbar.Attach(h.window());
  }
  test::FormHarness h;
  RecordingSystem system;
  ui::TTaskbarProgress taskbar{system.Make()};
};

TEST(TaskbarProgress, LetsTheShellsMessageInAndPutsTheStateKeptOnTheButtonOnceItExists) {
  ui::Application().Initialize();
  RecordedForm recorded;
  test::FormHarness& h = recorded.h;
  RecordingSystem& system = recorded.system;
  ui::TTaskbarProgress& taskbar = recorded.taskbar;
  EXPECT_EQ(system.Take(), "allow button-created");
  EXPECT_EQ(system.allowed, h.window());

  // Before the shell has made the button, nothing goes to it.
  taskbar.ShowPercent(30);
  EXPECT_EQ(system.Take(), "");
  EXPECT_FALSE(taskbar.HandleMessage(WM_USER));
  ASSERT_TRUE(taskbar.HandleMessage(ui::TTaskbarProgress::ButtonCreatedMessage()));
  EXPECT_EQ(system.Take(), "list, state 2, value 30/100");

  // Then only what changes.
  taskbar.ShowPercent(30);
  taskbar.ShowPercent(31);
  EXPECT_EQ(system.Take(), "value 31/100");
  taskbar.ShowPaused();
  taskbar.ShowFailed();
  taskbar.ShowBusy();
  taskbar.Clear();
  EXPECT_EQ(system.Take(), "state 8, value 31/100, state 4, value 31/100, state 1, state 0");
  // The shell started again: a new button, told what is now.
  taskbar.ShowPercent(120);
  system.Take();
  ASSERT_TRUE(taskbar.HandleMessage(ui::TTaskbarProgress::ButtonCreatedMessage()));
  EXPECT_EQ(system.Take(), "list, state 2, value 100/100");

  // The shell's own filter and list answer under Wine too (its list takes
  // the calls; with no taskbar on the screen it shows nothing).
  test::EnsureCom();
  const ui::TTaskbarProgress::System shell = ui::TTaskbarProgress::Shell();
  EXPECT_TRUE(shell.allow_message(h.window(), ui::TTaskbarProgress::ButtonCreatedMessage()));
  const win::ComPtr<ITaskbarList3> list = shell.make_list();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->SetProgressValue(h.window(), 30, 100), S_OK);
}

TEST(ProgressView, SaysTheStepPercentSizesAndTimeLeftOnEveryViewAndTheButton) {
  ui::Application().Initialize();
  RecordedForm recorded;
  test::FormHarness& h = recorded.h;
  RecordingSystem& system = recorded.system;
  ui::TTaskbarProgress& taskbar = recorded.taskbar;
  taskbar.HandleMessage(ui::TTaskbarProgress::ButtonCreatedMessage());
  std::vector<ui::ProgressView::Face> faces;
  for (int i = 0; i < 2; ++i) {
    // The second view, as the custom path's page, without the time line.
    auto* bar = h.form().CreateControl<ui::TProgressBar>();
    bar->SetBounds(10, 40 + 60 * i, 300, 12);
    faces.push_back({h.form().CreateControl<ui::TLabel>(), bar, h.form().CreateControl<ui::TLabel>(),
                     i == 0 ? h.form().CreateControl<ui::TLabel>() : nullptr});
  }
  ui::ProgressView view(faces, taskbar);
  using ui::PhaseViewText;
  system.Take();

  using engine::InstallPhase;
  const auto t0 = ui::ProgressView::Clock::time_point{} + std::chrono::hours(1);
  constexpr std::uint64_t kMiB = 1 << 20;
  const std::string installing = texts::kPhaseInstallingText;
  const struct {
    InstallPhase phase;
    int at_ms;
    std::uint64_t done, total;
    std::string phase_line, size_line, time_line;
    int percent;
    const char* button;
  } steps[] = {
      {InstallPhase::kVerifying, 0, 0, 0, texts::kPhaseVerifyingText, "", "", 0, ""},
      {InstallPhase::kVerifying, 10, 50 * kMiB, 100 * kMiB, std::string(texts::kPhaseVerifyingText) + "  50%",
       "50.0 MB / 100.0 MB", "", 50, "value 50/100"},
      // Stopping the programs: no figure, the button busy, the bar empty.
      {InstallPhase::kStopping, 20, 0, 0, installing, "", "", 0, "state 1"},
      {InstallPhase::kExtracting, 30, 0, 300 * kMiB, installing + "  0%", "0.0 MB / 300.0 MB", "", 0,
       "state 2, value 0/100"},
      // 30 MiB a second for 4 s: 180 MiB left, 6 s.
      {InstallPhase::kExtracting, 4030, 120 * kMiB, 300 * kMiB, installing + "  40%", "120.0 MB / 300.0 MB",
       TimeLeftText(6), 40, "value 40/100"},
      {InstallPhase::kLinking, 4100, 0, 0, texts::kPhaseLinkingText, "", "", 100, "value 100/100"},
      {InstallPhase::kConfiguring, 4200, 0, 0, texts::kPhaseFinishingText, "", "", 100, ""},
  };
  view.Begin();
  EXPECT_EQ(system.Take(), "state 2, value 0/100");
  InstallPhase phase = InstallPhase::kVerifying;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at_ms);
    if (step.phase != phase) view.PhaseBegun(phase = step.phase);
    if (step.total != 0) view.Advanced(step.done, step.total, t0 + std::chrono::milliseconds(step.at_ms));
    EXPECT_EQ(view.PhaseLine(), step.phase_line);
    for (const ui::ProgressView::Face& face : faces) {
      EXPECT_EQ(face.phase->Caption(), step.phase_line);
      EXPECT_EQ(face.bar->AccessibleName, PhaseViewText(step.phase)) << "the bar is named by its step";
      EXPECT_EQ(face.bar->Percent(), step.percent);
      EXPECT_EQ(face.size->Caption(), step.size_line);
    }
    EXPECT_EQ(faces[0].time_left->Caption(), step.time_line);
    EXPECT_EQ(system.Take(), step.button);
  }
  // The cancel question holds the run: paused, then on again; the end.
  view.Held(true);
  EXPECT_EQ(system.Take(), "state 8, value 100/100");
  view.Held(false);
  EXPECT_EQ(system.Take(), "state 2, value 100/100");
  view.Ended(true);
  EXPECT_EQ(system.Take(), "state 4, value 100/100");
  view.Ended(false);
  EXPECT_EQ(system.Take(), "state 0");
}

// The wizard's own window: the filter asked for it at creation, the list
// made when the shell's message reaches it, and its installing views and
// button following the install's phases.
TEST(ProgressView, TheWizardAsksForTheShellsMessageAndShowsItsPhasesOnItsButton) {
  ui::Application().Initialize();
  RecordingSystem system;
  ui::TMain_Frm* form = ui::Application().CreateForm<ui::TMain_Frm>(ui::WizardInputs{}, system.Make());
  system.window = form->Handle();
  EXPECT_EQ(system.Take(), "allow button-created");
  EXPECT_EQ(system.allowed, form->Handle());
  ::SendMessageW(form->Handle(), ui::TTaskbarProgress::ButtonCreatedMessage(), 0, 0);
  EXPECT_EQ(system.Take(), "list, state 0");

  ::SendMessageW(form->Handle(), ui::InstallWorker::kPhaseMessage, static_cast<WPARAM>(engine::InstallPhase::kStopping),
                 0);
  EXPECT_EQ(system.Take(), "state 1");
  ::SendMessageW(form->Handle(), ui::InstallWorker::kPhaseMessage, static_cast<WPARAM>(engine::InstallPhase::kLinking),
                 0);
  EXPECT_EQ(system.Take(), "state 2, value 100/100");
  for (const char* name : {"Phase_lbl", "Label3"})
    EXPECT_EQ(form->Component<ui::TLabel>(name)->Caption(), texts::kPhaseLinkingText) << name;
}

}  // namespace
}  // namespace zandor
