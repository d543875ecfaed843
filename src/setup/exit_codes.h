// The exit codes of the installer: what a deployment tool running it learns.
// README's "Exit codes" table says the same.
#pragma once

namespace zandor {

// Installed (and, in a run without a window, the client started); also an
// installed client at least as new started instead (or, with /NORUN, left
// as it is), and the help shown.
inline constexpr int kExitInstalled = 0;
// The player ended the run before the install completed: the wizard closed,
// the install cancelled.
inline constexpr int kExitCancelled = 1;
// The installer could not start: settings, skin or window, or a command line
// it cannot follow (an unknown switch, a folder the rules refuse).
inline constexpr int kExitCannotStart = 2;
// The package inside the installer is damaged: nothing on the machine was
// touched.
inline constexpr int kExitPackageDamaged = 3;
// A step of the install failed and the run stopped there.
inline constexpr int kExitStepFailed = 4;
// Installed to the end, but some files could not be written; Install.log
// names them.
inline constexpr int kExitFilesNotWritten = 5;
// Another installer was already running.
inline constexpr int kExitAlreadyRunning = 6;

}  // namespace zandor
