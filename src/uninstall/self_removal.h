// The uninstaller lives in the folder it removes, and a running program's
// file cannot be deleted. So it leaves its own file to a copy of itself,
// started as its last act: the copy waits for the uninstaller to end, deletes
// its file and the install folder when that is empty, and ends. The copy lives
// in a folder of its own, made new with an unpredictable name below the
// temporary folder meant for elevated programs, writable only by SYSTEM,
// Administrators and its owner, so no one else can put a file (a DLL, another
// program) beside it or in its place; the copy's working folder is that
// folder, and it holds the single-instance claim it inherits until it ends.
// The copy's own file goes when the copy ends: the uninstaller opens it for
// deletion on close before starting it, and only where that cannot be
// arranged is it left to the next restart. The copy's folder cannot go while
// the copy's file is in it, and nothing runs after the copy: the copy removes
// it as its last act where the system has let its file go already, else
// schedules it for the restart; an uninstaller removes empty folders that
// earlier copies left.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zandor::uninstall {

// The switch that makes a start of the program the finishing copy.
inline constexpr wchar_t kFinishSwitch[] = L"/_finish";

// The copy's folder's security: SYSTEM, Administrators and the folder's owner
// full control, inherited by what is inside, nothing inherited from above.
inline constexpr wchar_t kCopyFolderSecurity[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;OW)";

// The temporary folder meant for elevated programs (GetTempPath2W, which
// gives SYSTEM its own) where the system has it, else the temporary folder;
// with its final backslash, empty when there is none.
std::wstring ElevatedTempFolder();

// Makes a new folder with an unpredictable name ("~zdun" and 16 random hex
// digits) in temp, with kCopyFolderSecurity, never one that exists already.
// Its path without a final backslash, or empty.
std::wstring MakeCopyFolder(const std::wstring& temp);

// Copies own into folder as its finishing copy; never over a file that is
// there. The copy's path, or empty.
std::wstring PlaceCopy(const std::wstring& own, const std::wstring& folder);

// Removes the empty folders earlier finishing copies left in the elevated
// temporary folder (only "~zdun" and 16 hex digits; never a link).
void RemoveEmptyCopyFolders();

// Starts the finishing copy for this process, whose file is own_path, inside
// folder. False when no copy could be made or started: then own_path and the
// folder are left to the next restart (scheduled here where allowed).
bool StartSelfRemoval(std::string_view own_path, std::string_view folder);

// The finishing copy's work: waits (at most a minute) for the uninstaller,
// whose process handle it inherited, to end, deletes its file when that lies below folder, then removes the empty
// folders from that file's folder up to folder itself. What cannot go now is
// scheduled for the next restart. deletes_itself says the starter arranged the
// deletion of the copy's file and folder; otherwise the copy schedules them for
// the restart.
int FinishSelfRemoval(HANDLE uninstaller, std::string_view folder, bool deletes_itself);

}  // namespace zandor::uninstall
