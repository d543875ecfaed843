// What the command line decides about a run: help, refusal, the run's form
// (the wizard, no window, the installing view only, the repair in sight),
// the folder, the log.
// Start-up reads the switches once (ReadSetupSwitches) and asks these
// functions; nothing here runs an install.
#pragma once

#include <optional>
#include <string>

#include "core/command_line.h"

namespace zandor::app {

// The switches of this run, from the program's own command line as the
// system keeps it (wide, so no character of a folder is lost).
SetupSwitches ReadSetupSwitches();

enum class RunForm {
  kWizard,   // the wizard, as the player drives it
  kHidden,   // no window: nothing shown or asked
  kPassive,  // the installing view only, nothing asked, closed at the end
  kRepair,   // the installing view over an unfinished install, then the wizard's asking and pages
};

// The form of this run, once the settings are read and the installed copy
// probed. A switch wins over the settings' setup mode.
RunForm RunFormOf(const SetupSwitches& switches);

// Whether a run shows nothing at all, decided before the probe: for the
// refusals and help that come before it.
bool ShowsNothing(const SetupSwitches& switches);

// The log asked for by /LOG opened (the run goes on without one it cannot
// make), and the run's command line and settings written to it.
void OpenRunLog(const SetupSwitches& switches);

// Help asked for, or an argument or folder the run cannot follow: the exit
// code (0 after the help, 2 for a refusal), after the help's or the
// refusal's box where the run may show one. nullopt: the run goes on.
std::optional<int> AnswerBeforeRun(const SetupSwitches& switches);

// The installed-copy probe: true when an installed client is current; it is
// then started unless /NORUN says no, and the run ends.
bool CurrentCopyEndsRun(const SetupSwitches& switches);

// The folder of a run without the wizard: an older copy's own folder, else
// /D= or /DIR= as given, else the default folder.
std::string InstallFolderOf(const SetupSwitches& switches);

// The wizard's folder box's first text: /D= or /DIR= as given, else the
// default folder.
std::string WizardFolderOf(const SetupSwitches& switches);

}  // namespace zandor::app
