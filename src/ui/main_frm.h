// The install wizard form. It keeps the product's operation names as its own
// methods and hands its state (install folder, stop flag, user name, owner
// window) to the engine operations behind them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/picture.h"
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

namespace zandor::ui {

// The page-1 layouts of SetLayoutMode.
enum TLayoutMode : int { lmOneClick = 0, lmCustom = 1, lmInstalling = 2 };

// The shell's folder dialog owned by the form; the chosen folder's path, or an
// empty text when it was cancelled or the item has no file-system path.
std::string BrowseForFolder(const std::string& title, TForm& owner);

class TMain_Frm : public TForm {
 public:
  // Decodes the skin's pictures from the program's resources into the
  // controls, once (before the window is first shown).
  void ApplySkin();

  TMain_Frm();
  ~TMain_Frm() override;

  // The install sequence and what surrounds it.
  void RunInstallSequence();
  void FinishAndLaunch();
  void Timer1Timer();

  // Handlers of the form's controls.
  void Image1MouseMove(TObject* sender, TShiftState shift, int x, int y);
  void QzButton1Click(TObject* sender);
  void QzButton2Click(TObject* sender);
  void QzButton3Click(TObject* sender);
  void U8WinButton5Click(TObject* sender);
  void QzButton4Click(TObject* sender);
  void QzButton5Click(TObject* sender);
  void U8WinButton1Click(TObject* sender);
  void QzButton6Click(TObject* sender);
  void QzButton7Click(TObject* sender);
  void U8Button5Click(TObject* sender);
  void QzButton15Click(TObject* sender = nullptr);
  void btncloseClick(TObject* sender);

  // Operations of the form that the sequence and the handlers call.
  static std::string ReadVersionText(std::string_view file_name);
  void SetLayoutMode(int mode);
  void PreparePageControl();
  void PageControlWindowProc(TMessage& message);

  // The install folder: the text of the path edit box.
  std::string SetupPathText() const;
  void SetSetupPathText(const std::string& text);

  // The default install folder: the Program Files folder + "\zandor".
  static std::string DefaultInstallFolder();

  // Runs without a visible window: silent setup mode or over the top.
  static bool DirectLaunch();

  bool Aborted = false;
  std::string TempUserName;
  int PageIndex() const { return PageControl1->ActivePageIndex(); }
  int LayoutMode() const { return layout_mode_; }
  // The step the install sequence is in, or was in when it ended.
  engine::InstallPhase Phase() const { return phase_; }

  // Enter presses the page's main button, Escape its close button.
  bool DialogKey(UINT key) override;

 protected:
  void FormCreate() override;
  const wchar_t* WindowClassName() const override { return L"TMain_Frm"; }
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void CreateComponents();
  TQzButton* MainButton() const;
  TQzButton* PageCloseButton() const;
  void CreatePage1();
  void CreatePage3();
  void CreatePage4();
  void CreatePage5();
  TQzButton* CreateCloseButton(TSurface* page, int left, TNotifyEvent on_click);
  TQzButton* CreateMediumButton(TSurface* page, int left, int top, const char* caption, TNotifyEvent on_click);
  void SelectPage(int index);
  void ShowProgress(int percent);
  void ShowPathError();
  void ShowOutcome(const engine::InstallResult& result);
  void EndRunWith(int exit_code);

  bool skin_applied_ = false;

  TWndMethod OldPageControlWndProc;

 public:
  // The form's components, by the names of its description; controls are
  // placed in the coordinates of the page they lie on.
  std::unique_ptr<TPageControl> PageControl1;
  TSurface* TabSheet1 = nullptr;
  TSurface* TabSheet2 = nullptr;
  TSurface* TabSheet3 = nullptr;
  TSurface* TabSheet4 = nullptr;
  TSurface* TabSheet5 = nullptr;
  TAnimatedImage* Image2 = nullptr;
  TImage* Image3 = nullptr;
  TImage* Image4 = nullptr;
  TImage* Image7 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label11 = nullptr;
  TLabel* Label12 = nullptr;
  TQzButton* QzButton1 = nullptr;
  TQzButton* QzButton2 = nullptr;
  TQzButton* QzButton3 = nullptr;
  TQzButton* QzButton5 = nullptr;
  TQzButton* QzButton6 = nullptr;
  TQzButton* QzButton8 = nullptr;
  TQzButton* QzButton9 = nullptr;
  TQzButton* QzButton10 = nullptr;
  TQzButton* QzButton13 = nullptr;
  TQzButton* QzButton14 = nullptr;
  TQzButton* QzButton15 = nullptr;
  TQzCheckBox* RzCheckBox1 = nullptr;
  std::unique_ptr<TEdit> SetupPath_edt;
  TProgressBar* RzProgressBar1 = nullptr;
  TProgressBar* RzProgressBar2 = nullptr;  // the same progress on the custom-install page

 private:
  int layout_mode_ = lmOneClick;
  engine::InstallPhase phase_ = engine::InstallPhase::kVerifying;
  bool sequence_started_ = false;
};

// The wizard form of the process, set when start-up creates it.
extern TMain_Frm* Main_Frm;

}  // namespace zandor::ui
