// The uninstaller lives in the folder it removes, and a running program's
// file cannot be deleted. So it leaves its own file to a copy of itself in the
// temporary folder, started as its last act: the copy waits for the
// uninstaller to end, deletes its file and the install folder when that is
// empty, and ends. The copy's own file goes when the copy ends: the
// uninstaller opens it for deletion on close before starting it, and only
// where that cannot be arranged is it left to the next restart.
#pragma once

#include <windows.h>

#include <string_view>

namespace zandor::uninstall {

// The switch that makes a start of the program the finishing copy.
inline constexpr wchar_t kFinishSwitch[] = L"/_finish";

// Starts the finishing copy for this process, whose file is own_path, inside
// folder. False when no copy could be made or started: then own_path and the
// folder are left to the next restart (scheduled here where allowed).
bool StartSelfRemoval(std::string_view own_path, std::string_view folder);

// The finishing copy's work: waits (at most a minute) for the uninstaller,
// whose process handle it inherited, to end, deletes its file when that lies below folder, then removes the empty
// folders from that file's folder up to folder itself. What cannot go now is
// scheduled for the next restart. deletes_itself says the starter arranged the
// copy's own deletion; otherwise the copy schedules its file for the restart.
int FinishSelfRemoval(HANDLE uninstaller, std::string_view folder, bool deletes_itself);

}  // namespace zandor::uninstall
