// The exit codes of the installer: what a deployment tool running it learns.
// README's "Exit codes" table says the same.
#pragma once

namespace zandor {

// Installed (and, in a run without a window, the client started); also the
// end of a run the player ended: the wizard closed, an install cancelled, an
// installed client at least as new started instead.
inline constexpr int kExitInstalled = 0;
// The installer could not start: settings, skin or window.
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
