// The run's log: a UTF-8 text file written line by line as the run goes, so a
// run that is killed leaves what it did up to that moment. The installer's
// and the uninstaller's /LOG[=FILE] open it; LogLine's texts go to it while it
// is open. Every function may be called from any thread, and does nothing
// while no log is open (except OpenedOrMade).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zandor::run_log {

// Opens the log at `file` (a path as the player gave it: relative to the
// working folder, made anew), or, with an empty name, a new file of a unique
// name in the temporary folder of elevated programs (never one that exists).
// Other programs may read it while it is open, never write it. Returns the
// full path, empty when the log could not be made (the run goes on without).
// `program` names the log's own file ("zandor-setup", "ZdUninst").
std::string Open(std::string_view file, std::string_view program);

// The path of the open log; empty when none is open.
std::string Path();

// The path of the open log; when none is open, one of the installer's own
// naming is opened for the caller (a failure to explain must leave a trace).
// Empty only when no log can be made at all.
std::string OpenedOrMade(std::string_view program);

// One line, with the time of day in front.
void Line(std::string_view text);

// A phase of the run begins; its end gives its duration.
void PhaseStart(std::string_view phase);
void PhaseEnd(std::string_view phase);

// A failure: the step, the Win32 code and the system's text for it.
void Failure(std::string_view step, DWORD code);
// A failure that came as an error's text.
void Failure(std::string_view step, std::string_view what);

// The last line: the run's exit code. The log stays open until the process
// ends.
void ExitCode(int code);

}  // namespace zandor::run_log
