#include "app/startup.h"

#include <exception>
#include <optional>

#include "core/texts.h"
#include "engine/install_sequence.h"
#include "engine/own_package_file.h"
#include "report/report_thread.h"
#include "setup/default_install_folder.h"
#include "setup/exit_codes.h"
#include "setup/installed_copy.h"
#include "setup/settings.h"
#include "setup/single_instance.h"
#include "ui/application.h"
#include "ui/main_frm.h"
#include "win/message_box.h"
#include "win/module.h"
#include "win/text.h"

namespace zandor {

namespace {

bool AnotherInstallerRuns() {
  // Without the object there is no guard (the log says why), and the run
  // goes on as the first.
  const InstanceClaim claim = ClaimSingleInstance();
  InstanceMutex = ClaimedInstanceHandle();
  return claim == InstanceClaim::kAnotherRuns;
}

bool SilentSettings() { return GameInfo.SetupMode == "2"; }

// Silent setup mode or an install over an older copy: no window at all.
bool HiddenRun() { return SilentSettings() || OverwriteMode; }

void ShowStartFailure(const char* text) {
  win::ShowMessageBox(nullptr, text, win::Utf8From936(texts::kSystemPromptCaption), MB_OK | MB_ICONERROR);
}

// The whole install of a run without a window: no form, no skin, no message
// box; the outcome is the exit code.
int RunHiddenInstall() {
  // A silent run installs into the default folder, even over an older copy.
  const std::string folder = SilentSettings() ? DefaultInstallFolder() : InstalledDir;
  engine::InstallJob job;
  std::optional<engine::OwnPackageFile> package;
  try {
    job.source = &package.emplace(::GetModuleHandleW(nullptr));
  } catch (const std::exception&) {
    // No package: the sequence finds it damaged.
  }
  job.request = {.folder = folder, .area_id = GameInfo.AreaId, .hidden = true};
  job.user_name = engine::BeginInstallRun(GameInfo.AreaId);
  return engine::ExitCodeOf(engine::RunInstallSequence(job).outcome);
}

int RunWizard(ui::TApplication& application) {
  application.Title = texts::kAppTitle;
  ui::TMain_Frm* wizard =
      application.CreateForm<ui::TMain_Frm>(ui::WizardInputs{DefaultInstallFolder(), GameInfo.AreaId});
  // Decoded here rather than inside a window message, so a picture that does
  // not decode is a start failure with its message and code.
  wizard->ApplySkin();
  return application.Run();
}

int RunSetupSteps(ui::TApplication& application) {
  application.Initialize();
  // The settings come first: they say whether this run may show anything.
  try {
    ReadSetupConfig();
  } catch (const std::exception& error) {
    ShowStartFailure(error.what());
    return kExitCannotStart;
  }
  if (AnotherInstallerRuns()) {
    // Owned by the application window, as the application's boxes are.
    if (!SilentSettings()) application.MessageBox(texts::kAlreadyRunningText, texts::kSystemPromptCaption, MB_OK);
    return kExitAlreadyRunning;
  }
  if (RunInstalledCopy()) return kExitInstalled;

  if (HiddenRun()) return RunHiddenInstall();
  try {
    return RunWizard(application);
  } catch (const std::exception& error) {
    // The skin or the window could not be made: the wizard never ran.
    ShowStartFailure(error.what());
    return kExitCannotStart;
  }
}

}  // namespace

int RunSetup() {
  ui::TApplication& application = ui::Application();
  int exit_code = kExitCannotStart;
  try {
    exit_code = RunSetupSteps(application);
  } catch (const std::exception& error) {
    if (!HiddenRun()) ShowStartFailure(error.what());
  } catch (...) {
    if (!HiddenRun()) ShowStartFailure("unknown error");
  }
  // The forms go while the program is whole, not among the static objects.
  application.DestroyForms();
  // A hidden install reports moments before it ends: give the reports still
  // on their way a bounded time to arrive.
  report::WaitForReportsInFlight(report::kReportWaitAtExitMs);
  return exit_code;
}

}  // namespace zandor
