// The install wizard form. It keeps the product's operation names as its own
// methods and hands its state (install folder, stop flag, user name, owner
// window) to the engine operations behind them.
#pragma once

#include <string>
#include <string_view>

#include "ui/form.h"

namespace zandor::ui {

// Exit codes of a run without a visible window, for deployment tools.
inline constexpr int kExitInstalled = 0;
inline constexpr int kExitPackageDamaged = 3;
inline constexpr int kExitStepFailed = 4;

class TMain_Frm : public TForm {
 public:
  TMain_Frm();

  // The install sequence and what surrounds it.
  void RunInstallSequence();
  void ReportInstallEvent();
  static void RefreshShellAssociations();
  void FinishAndLaunch();
  void Timer1Timer();
  void QzButton15Click();

  // Operations of the form that the sequence and the handlers call.
  bool ExtractPayload();
  void SaveUserConfig();
  void WriteAutoRun();
  static std::string ReadVersionText(std::string_view file_name);

  // The install folder: the text of the path edit box.
  const std::string& SetupPathText() const { return setup_path_; }
  void SetSetupPathText(std::string text) { setup_path_ = std::move(text); }

  // The default install folder: the Program Files folder + "\zandor".
  static std::string DefaultInstallFolder();

  // Runs without a visible window: silent setup mode or over the top.
  static bool DirectLaunch();

  bool Aborted = false;
  std::string TempUserName;
  bool AutoRunChecked = false;  // the autorun check box's state
  int PageIndex() const { return page_index_; }
  int ProgressPercent() const { return progress_percent_; }

 protected:
  void FormCreate() override;
  const wchar_t* WindowClassName() const override { return L"TMain_Frm"; }
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void SelectPage(int index) { page_index_ = index; }
  void StartProgram(const std::string& file, const char* parameters);
  void EndRunWith(int exit_code);
  void ReportSequenceError(const std::exception& error);

  std::string setup_path_;
  int page_index_ = 0;
  int progress_percent_ = 0;
};

// The wizard form of the process, set when start-up creates it.
extern TMain_Frm* Main_Frm;

}  // namespace zandor::ui
