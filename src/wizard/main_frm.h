// The install wizard form: a view. It shows the pages and asks the player;
// the install runs on a worker thread (InstallWorker) and the form shows its
// phase, progress and outcome as they arrive.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/install_sequence.h"
#include "ui/animated_image.h"
#include "ui/edit_box.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/page_control.h"
#include "ui/progress_bar.h"
#include "ui/qz_button.h"
#include "ui/qz_check_box.h"
#include "ui/taskbar_progress.h"
#include "wizard/install_worker.h"
#include "wizard/progress_view.h"
#include "wizard/wizard_layout.h"

namespace zandor::ui {

// The page-1 layouts of SetLayoutMode.
enum TLayoutMode : int { lmOneClick = 0, lmCustom = 1, lmInstalling = 2 };

// What the wizard is made with: the values of the run, not read from
// anywhere by the form itself.
struct WizardInputs {
  // The folder box's first text: the Program Files folder + "\zandor".
  std::string default_folder;
  std::string area_id;
  // Whether the install starts a program at its end (/NORUN: no).
  bool start_programs = true;
  // The installing view alone (/PASSIVE): the install starts at once into
  // default_folder, asks nothing, starts what a run without a window starts
  // and closes the window at its end with its exit code.
  bool passive = false;
  // An earlier install into default_folder did not end whole: the installing
  // view, saying so, runs at once into that folder and then asks and shows
  // what a run the player started would.
  bool repair = false;
};

class TMain_Frm : public TForm {
 public:
  // The taskbar's system is the shell's but in tests.
  explicit TMain_Frm(WizardInputs inputs = {}, TTaskbarProgress::System taskbar = TTaskbarProgress::Shell());
  // Stops an install still under way and waits for it to end.
  ~TMain_Frm() override;

  // Decodes the skin's pictures from the program's resources into the
  // controls at the window's scale: before the window is first shown, and
  // again when its scale changes.
  void ApplySkin();

  int PageIndex() const { return PageControl1->ActivePageIndex(); }
  void SetLayoutMode(int mode);
  int LayoutMode() const { return layout_mode_; }
  // The step the install sequence is in, or was in when it ended.
  engine::InstallPhase Phase() const { return phase_; }

  // The form's components by their names in the form's description
  // ("QzButton1", "SetupPath_edt", "TabSheet1"...), as the type asked for;
  // null for a name it has not or a component of another type.
  template <class T>
  T* Component(std::string_view name) const {
    return dynamic_cast<T*>(ComponentNamed(name));
  }
  const TPageControl& Pages() const { return *PageControl1; }
  // Shows page `index` (0 start, 2 installing, 3 finish).
  void SelectPage(int index);

  // Enter presses the page's main button, Escape its close button.
  bool DialogKey(UINT key) override;

 protected:
  void FormCreate() override;
  const wchar_t* WindowClassName() const override { return L"TMain_Frm"; }
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void DpiChanged() override;

 private:
  TObject* ComponentNamed(std::string_view name) const;

  // The form's components, by the names of its description; the controls
  // are made from the layout table (wizard_layout.h), in the coordinates of
  // the page they lie on.
  std::unique_ptr<TPageControl> PageControl1;
  std::vector<std::unique_ptr<TEdit>> edits_;                    // the edit boxes, windows of their own
  std::vector<std::pair<std::string_view, TObject*>> controls_;  // every control made, by name
  TSurface* TabSheet1 = nullptr;
  TSurface* TabSheet2 = nullptr;
  TSurface* TabSheet3 = nullptr;
  TSurface* TabSheet4 = nullptr;
  TAnimatedImage* Image2 = nullptr;
  TImage* Image3 = nullptr;
  TImage* Image4 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Repair_lbl = nullptr;
  TLabel* Phase_lbl = nullptr;
  TLabel* Size_lbl = nullptr;
  TLabel* TimeLeft_lbl = nullptr;
  TQzButton* QzButton1 = nullptr;
  TQzButton* QzButton2 = nullptr;
  TQzButton* QzButton3 = nullptr;
  TQzButton* QzButton5 = nullptr;
  TQzButton* QzButton6 = nullptr;
  TQzButton* QzButton8 = nullptr;
  TQzButton* QzButton9 = nullptr;
  TQzButton* QzButton10 = nullptr;
  TQzCheckBox* RzCheckBox1 = nullptr;
  TEdit* SetupPath_edt = nullptr;
  TProgressBar* RzProgressBar1 = nullptr;
  TProgressBar* RzProgressBar2 = nullptr;  // the same progress on the custom-install page

  // Handlers of the form's controls.
  void Image1MouseMove(TObject* sender, TShiftState shift, int x, int y);
  void QzButton1Click(TObject* sender);
  void QzButton2Click(TObject* sender);
  void QzButton3Click(TObject* sender);
  void QzButton4Click(TObject* sender);
  void QzButton5Click(TObject* sender);
  void QzButton6Click(TObject* sender);
  void btncloseClick(TObject* sender);

  // Starts the install sequence on its worker with the folder box's text.
  void RunInstallSequence();
  void FinishAndLaunch();

  void CreateComponents();
  // The control of one row of the layout table, on its page.
  TObject* CreateControl(const WizardControl& row);
  TNotifyEvent ClickHandler(WizardAction action);
  // Decodes the pictures of the controls whose pictures come with page
  // `skin_page`'s first showing (0: the start page's, with the window), each
  // picture once, at the window's scale.
  void ApplyControlSkins(int skin_page);
  // Plays the first page's animation while the start page is seen and no
  // install runs under it.
  void UpdateAnimation();
  // Decodes the pictures of page index (2 or 3) at the window's scale, once
  // the start page's are (ApplySkin) and unless they are already.
  void ApplyPageSkin(int index);
  void PreparePageControl();
  void PageControlWindowProc(TMessage& message);
  TQzButton* MainButton() const;
  TQzButton* PageCloseButton() const;
  void ShowProgress();
  // "安装路径错误，请选择！" and, on its own line, why (a code page 936 text).
  void ShowPathError(const char* reason);
  // After a run that failed: the message (UTF-8), then back to the custom
  // layout with the folder editable and a new run possible.
  void ReturnToCustomLayout(const std::string& message);
  // True: try the files again.
  bool AskAboutUnwritten(const std::vector<std::string>& texts);
  void ShowOutcome(const engine::InstallResult& result);
  // The finish page's texts: "安装完成", or that files were left unwritten
  // (UTF-8 texts, each a target + "覆盖失败") and which.
  void ShowFinishTexts(const std::vector<std::string>& unwritten);
  // The custom layout's lines under the folder box, for the box's text.
  void UpdateFolderLines();
  // An install runs and has not ended: a close is then a cancel, asked first.
  bool InstallUnderWay() const { return worker_.Started() && !install_ended_; }
  // The cancel question, the install held while it is open; true: stopped.
  bool CancelConfirmed();

  WizardInputs inputs_;
  std::string user_name_;
  int skin_dpi_ = 0;  // the scale the pictures were decoded for; 0: none yet
  // The scale the pictures of pages 3 and 4 (index 2, 3) were decoded for;
  // 0: not yet, their page was never shown.
  int page_skin_dpi_[4] = {0, 0, 0, 0};
  int layout_mode_ = lmOneClick;
  // The room the package needs, read once from its list; none: not known.
  std::optional<std::uint64_t> space_needed_;
  bool space_needed_read_ = false;
  engine::InstallPhase phase_ = engine::InstallPhase::kVerifying;
  bool sequence_started_ = false;
  bool install_ended_ = false;
  InstallWorker worker_;
  TTaskbarProgress taskbar_;
  std::optional<ProgressView> progress_;  // once the controls are made
  TWndMethod OldPageControlWndProc;
};

}  // namespace zandor::ui
