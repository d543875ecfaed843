#include "app/startup.h"

#include "app/command_line_run.h"
#include "app/elevation.h"

#include <exception>
#include <optional>

#include "core/log_line.h"
#include "core/texts.h"
#include "engine/install_sequence.h"
#include "engine/own_package_file.h"
#include "report/report_thread.h"
#include "setup/exit_codes.h"
#include "setup/installed_copy.h"
#include "setup/run_log.h"
#include "setup/settings.h"
#include "setup/single_instance.h"
#include "ui/application.h"
#include "ui/ui_lock.h"
#include "win/account.h"
#include "win/detached_threads.h"
#include "win/message_box.h"
#include "win/module.h"
#include "win/text.h"
#include "wizard/main_frm.h"

namespace zandor {

namespace {

// How long the end waits for the run's own threads to end, reports aside
// (they have their own bound): a frame clock's ends at once.
constexpr DWORD kThreadsEndAtExitMs = 2000;

bool AnotherInstallerRuns() {
  // Without the object there is no guard (the log says why), and the run
  // goes on as the first.
  const InstanceClaim claim = ClaimSingleInstance();
  InstanceMutex = ClaimedInstanceHandle();
  return claim == InstanceClaim::kAnotherRuns;
}

// The switches of the run, read once at its start.
const SetupSwitches& Switches() {
  static const SetupSwitches switches = app::ReadSetupSwitches();
  return switches;
}

// Silent setup mode, /S or an install over an older copy: no window at all.
bool HiddenRun() { return app::RunFormOf(Switches()) == app::RunForm::kHidden; }

void ShowStartFailure(const char* text) {
  win::ShowMessageBox(nullptr, text, win::Utf8From936(texts::kSystemPromptCaption), MB_OK | MB_ICONERROR);
}

// The whole install of a run without a window: no form, no skin, no message
// box; the outcome is the exit code.
int RunHiddenInstall() {
  const std::string folder = app::InstallFolderOf(Switches());
  LogLine("install folder: " + folder);
  engine::InstallJob job;
  std::optional<engine::OwnPackageFile> package;
  try {
    job.source = &package.emplace(::GetModuleHandleW(nullptr));
  } catch (const std::exception&) {
    // No package: the sequence finds it damaged.
  }
  job.request = {.folder = folder,
                 .area_id = GameInfo.AreaId,
                 .hidden = true,
                 .start_programs = !Switches().no_run,
                 .system_account = win::RunsAsLocalSystem()};
  if (job.request.system_account) LogLine("running as the local system account");
  job.user_name = engine::BeginInstallRun(GameInfo.AreaId);
  return engine::ExitCodeOf(engine::RunInstallSequence(job).outcome);
}

int RunWizard(ui::TApplication& application) {
  application.Title = texts::kAppTitle;
  // Until an install completes, closing the wizard is the player's cancel.
  application.SetExitCode(kExitCancelled);
  const app::RunForm form = app::RunFormOf(Switches());
  const bool passive = form == app::RunForm::kPassive;
  const bool repair = form == app::RunForm::kRepair;
  if (passive) LogLine("installing view only (/PASSIVE)");
  if (repair) LogLine("the unfinished install in " + InstalledDir + " is completed in sight");
  ui::TMain_Frm* wizard = application.CreateForm<ui::TMain_Frm>(ui::WizardInputs{
      .default_folder = passive || repair ? app::InstallFolderOf(Switches()) : app::WizardFolderOf(Switches()),
      .area_id = GameInfo.AreaId,
      .start_programs = !Switches().no_run,
      .passive = passive,
      .repair = repair});
  // Decoded here rather than inside a window message, so a picture that does
  // not decode is a start failure with its message and code.
  wizard->ApplySkin();
  return application.Run();
}

int RunSetupSteps(ui::TApplication& application) {
  // Before anything else: a player's instance only serves the elevated one,
  // which shows, asks and holds the single-instance object.
  if (const std::optional<int> elevated = app::ElevateForPlayer()) return *elevated;
  application.Initialize();
  // The settings come first: they say whether this run may show anything.
  try {
    ReadSetupConfig();
  } catch (const std::exception& error) {
    ShowStartFailure(error.what());
    return kExitCannotStart;
  }
  app::OpenRunLog(Switches());
  if (!app::TakeHandedOverProfile()) return kExitCannotStart;
  if (const std::optional<int> answered = app::AnswerBeforeRun(Switches())) return *answered;
  if (AnotherInstallerRuns()) {
    // Owned by the application window, as the application's boxes are.
    if (!app::ShowsNothing(Switches())) {
      application.MessageBox(texts::kAlreadyRunningText, texts::kSystemPromptCaption, MB_OK);
      BringRunningWindowForward(L"TMain_Frm");
    }
    return kExitAlreadyRunning;
  }
  if (app::CurrentCopyEndsRun(Switches())) return kExitInstalled;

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
  {
    // Then every thread the run started ends before the process does (the
    // frame clocks need the UI lock to see that their clock is gone).
    const ui::UiLock::LetGo let_go;
    win::WaitForDetachedThreads(kThreadsEndAtExitMs);
  }
  run_log::ExitCode(exit_code);
  return exit_code;
}

}  // namespace zandor
