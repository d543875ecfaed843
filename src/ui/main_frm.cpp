#include "ui/main_frm.h"

#include <shellapi.h>
#include <shlobj.h>

#include "app/comm.h"
#include "app/process_control.h"
#include "core/cp936.h"
#include "core/texts.h"
#include "engine/autorun.h"
#include "engine/extract_payload.h"
#include "engine/registration.h"
#include "engine/shortcuts.h"
#include "engine/user_config.h"
#include "engine/user_data_folder.h"
#include "engine/wow64.h"
#include "report/report_thread.h"
#include "ui/application.h"
#include "win/message_box.h"
#include "win/module.h"
#include "win/text936.h"

namespace zandor::ui {

TMain_Frm* Main_Frm = nullptr;

namespace {

constexpr UINT_PTR kTimer1 = 1;
// Short, so a silent install starts as soon as the message loop runs.
constexpr UINT kTimer1IntervalMs = 10;
constexpr int kReportStart = 21;
constexpr int kReportInstall = 22;

}  // namespace

TMain_Frm::TMain_Frm() {
  width_ = 680;
  height_ = 480;
  caption_ = texts::kAppTitle;
  setup_path_ = DefaultInstallFolder();
}

std::string TMain_Frm::DefaultInstallFolder() {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return "C:\\Program Files\\zandor";  // only where the shell cannot name the folder
  return win::Narrow936(folder) + "\\zandor";
}

bool TMain_Frm::DirectLaunch() { return GameInfo.SetupMode == "2" || OverwriteMode; }

void TMain_Frm::FormCreate() {
  TempUserName = engine::LoadTempUserName(engine::GetUserDataFolder());
  if (OverwriteMode && ClientWasRunning) {
    SetSize(462, 319);
    SelectPage(4);
  }
  engine::DisableWow64Redirection();  // its result is not needed
  report::TReportDataThd::Start(kReportStart, TempUserName, ReadVersionText(win::ModulePath936()), GameInfo.AreaId);
  ::SetTimer(Handle(), kTimer1, kTimer1IntervalMs, nullptr);
}

LRESULT TMain_Frm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kTimer1) {
    Timer1Timer();
    return 0;
  }
  return TForm::HandleMessage(message, wparam, lparam);
}

std::string TMain_Frm::ReadVersionText(std::string_view file_name) { return ReadVersionTextOf(file_name); }

void TMain_Frm::Timer1Timer() {
  ::KillTimer(Handle(), kTimer1);
  if (GameInfo.SetupMode == "2") {
    // A silent run installs into the initial folder, even over an older copy.
  } else if (OverwriteMode) {
    SetSetupPathText(InstalledDir);
  } else {
    return;
  }
  try {
    RunInstallSequence();
  } catch (const std::exception& error) {
    ReportSequenceError(error);
  }
}

void TMain_Frm::RunInstallSequence() {
  for (const char* name : {"Qzupd.exe", "zandor.exe", "ZdHelper.exe", "zdtip.exe"}) StopProcessByName(name);
  ::Sleep(1000);
  if (Aborted) return;
  if (!ExtractPayload()) {
    if (Aborted) return;
    // Nothing was written: linking, registering, reporting and starting
    // files that are not there would report a failed install as done.
    if (!DirectLaunch())
      win::MessageBox936(Handle(), texts::kDamagedPackageText, texts::kSystemPromptCaption, MB_OK | MB_ICONERROR);
    EndRunWith(kExitPackageDamaged);
    return;
  }
  if (Aborted) return;
  const std::string path = SetupPathText();
  engine::UnpinTaskbarLink();
  engine::CreateStartLink(path);
  engine::CreateUninstallLink(path);
  engine::CreateDesktopLink(path);
  engine::RegisterClient(path);
  ReportInstallEvent();
  if (DirectLaunch())
    StartProgram(path + "\\zandor.exe", "");
  else
    StartProgram(path + "\\zdtip.exe", "Zandor");
  SaveUserConfig();
  if (DirectLaunch()) EndRunWith(kExitInstalled);
  try {
    RefreshShellAssociations();
    engine::CreateQuickLaunchLink(path);
  } catch (...) {
    // The pin and the quick-launch link are extras: their failure is dropped.
  }
  SelectPage(3);
}

bool TMain_Frm::ExtractPayload() {
  const win::ResourceBytes package = win::LoadRcData(::GetModuleHandleW(nullptr), "setup_data");
  engine::ExtractionJob job;
  job.package = package.data;
  job.package_size = package.size;
  job.install_path = [this] { return SetupPathText(); };
  job.area_id = GameInfo.AreaId;
  job.aborted = [this] { return Aborted; };
  job.progress = [this](int percent) { progress_percent_ = percent; };
  job.process_messages = [] { Application().ProcessMessages(); };
  job.owner = Handle();
  return engine::ExtractPayload(job);
}

void TMain_Frm::ReportInstallEvent() {
  const std::string version = FileVersionText(SetupPathText() + "\\zandor.exe");
  report::TReportDataThd::Start(kReportInstall, TempUserName, version, GameInfo.AreaId);
}

void TMain_Frm::RefreshShellAssociations() { ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

void TMain_Frm::SaveUserConfig() { engine::SaveUserConfig(engine::GetUserDataFolder(), TempUserName, GameInfo.AreaId); }

void TMain_Frm::WriteAutoRun() { engine::WriteAutoRun(SetupPathText(), AutoRunChecked); }

void TMain_Frm::FinishAndLaunch() {
  WriteAutoRun();
  StartProgram(SetupPathText() + "\\zandor.exe", "");
  StartProgram(SetupPathText() + "\\ZdHelper.exe", "");
  Close();
}

void TMain_Frm::QzButton15Click() {
  const std::wstring exe = win::Wide936(InstalledDir + "zandor.exe");
  // The result is not looked at: the installer ends either way.
  ::ShellExecuteW(Handle(), L"Open", exe.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  Close();
}

void TMain_Frm::StartProgram(const std::string& file, const char* parameters) {
  const std::wstring wide_file = win::Wide936(file);
  const std::wstring wide_parameters = win::Wide936(parameters);
  const std::wstring folder = win::Wide936(FolderPart(file));
  // A program that cannot be started leaves no trace: the run goes on.
  ::ShellExecuteW(Handle(), L"Open", wide_file.c_str(), wide_parameters.c_str(), folder.c_str(), SW_SHOWNORMAL);
}

void TMain_Frm::EndRunWith(int exit_code) {
  Application().SetExitCode(exit_code);
  Close();
}

void TMain_Frm::ReportSequenceError(const std::exception& error) {
  if (DirectLaunch()) {
    // No one sees a hidden run: end it, and tell the caller by the exit code.
    EndRunWith(kExitStepFailed);
    return;
  }
  win::MessageBox936(Handle(), error.what(), texts::kSystemPromptCaption, MB_OK | MB_ICONERROR);
}

}  // namespace zandor::ui
