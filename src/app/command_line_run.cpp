#include "app/command_line_run.h"

#include <windows.h>

#include "app/elevation.h"
#include "core/log_line.h"
#include "core/texts.h"
#include "setup/default_install_folder.h"
#include "setup/installed_copy.h"
#include "setup/run_log.h"
#include "setup/settings.h"
#include "win/message_box.h"
#include "win/text.h"

namespace zandor::app {

namespace {

bool SilentSettings() { return GameInfo.SetupMode == "2"; }

std::string Describe(const SetupSwitches& s) {
  std::string text;
  const auto Add = [&text](std::string_view part) {
    if (!text.empty()) text += ' ';
    text += part;
  };
  if (s.silent) Add("/S");
  if (s.passive) Add("/PASSIVE");
  if (s.no_run) Add("/NORUN");
  if (s.suppress_message_boxes) Add("/SUPPRESSMSGBOXES");
  if (s.log) Add(s.log_file.empty() ? "/LOG" : "/LOG=" + s.log_file);
  if (s.folder) Add("folder " + *s.folder);
  return text.empty() ? "none" : text;
}

void Refuse(const SetupSwitches& switches, const std::string& text) {
  LogLine("command line refused: " + text);
  if (!ShowsNothing(switches))
    win::ShowMessageBox(nullptr, text, win::Utf8From936(texts::kSystemPromptCaption), MB_OK | MB_ICONWARNING);
}

}  // namespace

SetupSwitches ReadSetupSwitches() { return ParseSetupCommandLine(win::Narrow(PlayerCommandLine())); }

RunForm RunFormOf(const SetupSwitches& switches) {
  if (switches.silent) return RunForm::kHidden;
  if (switches.passive) return RunForm::kPassive;
  if (SilentSettings()) return RunForm::kHidden;
  // An install left unfinished is completed where the player sees it: the
  // player learns why the run happens and what it could not write.
  if (OverwriteMode && InstalledCopyIncomplete) return RunForm::kRepair;
  return OverwriteMode ? RunForm::kHidden : RunForm::kWizard;
}

bool ShowsNothing(const SetupSwitches& switches) { return switches.silent || (!switches.passive && SilentSettings()); }

void OpenRunLog(const SetupSwitches& switches) {
  if (switches.log && run_log::Open(switches.log_file, "zandor-setup").empty()) return;
  // Written to a log opened later too, so the lines below come first when
  // the log is asked for; without one they go nowhere.
  LogLine("command line: " + win::Narrow(PlayerCommandLine()));
  LogLine("switches: " + Describe(switches));
  LogLine("settings: setupmode=" + win::Utf8From936(GameInfo.SetupMode) +
          " areaid=" + win::Utf8From936(GameInfo.AreaId));
}

std::optional<int> AnswerBeforeRun(const SetupSwitches& switches) {
  if (switches.help) {
    LogLine("help shown");
    win::ShowMessageBox(nullptr, win::Utf8From936(texts::kHelpText), win::Utf8From936(texts::kAppTitle),
                        MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  if (!switches.error.empty()) {
    Refuse(switches, win::Utf8From936(texts::kUnknownSwitchText) + switches.error);
    return 2;
  }
  if (switches.folder && !SwitchFolder(*switches.folder)) {
    Refuse(switches, win::Utf8From936(texts::kSwitchFolderErrorText) + *switches.folder);
    return 2;
  }
  return std::nullopt;
}

bool CurrentCopyEndsRun(const SetupSwitches& switches) {
  if (!ProbeInstalledCopy()) {
    LogLine(OverwriteMode ? "installed copy in " + InstalledDir + " is older: it is upgraded"
                          : "no installed copy found");
    return false;
  }
  if (switches.no_run) {
    LogLine("installed copy is current: not started (/NORUN)");
    return true;
  }
  LogLine("installed copy is current: started instead of an install");
  StartInstalledCopy();
  return true;
}

std::string InstallFolderOf(const SetupSwitches& switches) {
  if (OverwriteMode && (switches.any || !SilentSettings())) {
    // A deployment tool never leaves two copies: the older one is upgraded
    // where it is.
    if (switches.folder) LogLine("folder switch not used: the older copy is upgraded in " + InstalledDir);
    return InstalledDir;
  }
  // Checked before the run began.
  if (switches.folder) return *SwitchFolder(*switches.folder);
  // A silent build without switches installs into the default folder, even
  // over an older copy.
  return DefaultInstallFolder();
}

std::string WizardFolderOf(const SetupSwitches& switches) {
  return switches.folder ? *switches.folder : DefaultInstallFolder();
}

}  // namespace zandor::app
