#include "app/startup.h"

#include <exception>

#include "core/texts.h"
#include "report/report_thread.h"
#include "setup/installed_copy.h"
#include "setup/settings.h"
#include "ui/application.h"
#include "ui/main_frm.h"
#include "win/message_box.h"
#include "win/text936.h"

namespace zandor {

namespace {

// Exit code of a start that could not get as far as the wizard (for example
// an installer built without its settings resource).
constexpr int kExitStartupFailed = 2;

bool AnotherInstallerRuns() {
  InstanceMutex = ::CreateMutexW(nullptr, FALSE, win::Wide936(texts::kMutexName).c_str());
  // Without a handle there is no guard, and the run goes on as the first.
  return InstanceMutex != nullptr && ::GetLastError() != ERROR_SUCCESS;
}

}  // namespace

int RunSetup() {
  ui::TApplication& application = ui::Application();
  if (AnotherInstallerRuns()) {
    application.MessageBox(texts::kAlreadyRunningText, texts::kSystemPromptCaption, MB_OK);
    return 0;
  }

  application.Initialize();
  try {
    ReadSetupConfig();
  } catch (const std::exception& error) {
    win::MessageBox936(nullptr, error.what(), texts::kSystemPromptCaption, MB_OK | MB_ICONERROR);
    return kExitStartupFailed;
  }

  if (RunInstalledCopy()) return 0;

  ClientWasRunning = IsProcessRunning("zandor.exe");
  if (GameInfo.SetupMode == "2" || OverwriteMode) application.ShowMainForm = false;
  application.Title = texts::kAppTitle;
  ui::Main_Frm = application.CreateForm<ui::TMain_Frm>();
  const int exit_code = application.Run();
  // A hidden install reports moments before it ends: give the reports still
  // on their way a bounded time to arrive.
  report::WaitForReportsInFlight(report::kReportWaitAtExitMs);
  return exit_code;
}

}  // namespace zandor
