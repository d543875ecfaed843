// Every program the installer starts (the tip program, the client, the
// helper, an installed copy) starts with the player's own rights, never with
// the administrator token the installer runs with: a game started elevated
// would hand every file it opens and every program it starts the machine.
// All those starts go through StartAsPlayer.
//
// Which token: a process whose token is not elevated is the player's own, and
// its programs start as usual. An elevated one starts them as a child of the
// shell of its session (the desktop's process), which runs with the player's
// rights, so the program gets the shell's token; where there is no shell, with
// the limited token linked to this one where the system hands it out as a
// primary token (Wine does; Windows only to a service); where there is neither
// (SYSTEM under a deployment tool, a session without a shell), it starts
// nothing.
#pragma once

#include <windows.h>

#include <string>

namespace zandor {

enum class PlayerStartPath {
  kOwnToken,     // this process's token is not elevated
  kShellParent,  // as a child of the session's shell
  kLinkedToken,  // with the limited token linked to this one
  kNone,         // nothing started: no token of the player's to start with
};

struct PlayerStart {
  PlayerStartPath path = PlayerStartPath::kNone;
  // The started program, or null; the caller closes it.
  HANDLE process = nullptr;
};

// Starts file with parameters (may be empty) in folder (empty: this
// process's working folder), shown as show says (SW_…). A program that cannot
// be started leaves process null.
PlayerStart StartAsPlayer(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder,
                          int show);

// The same, for a start whose outcome nobody waits for.
void StartAsPlayerAndForget(const std::wstring& file, const std::wstring& parameters, const std::wstring& folder,
                            int show);

// True when the process's token (this process's: GetCurrentProcess()) is
// elevated.
bool TokenIsElevated(HANDLE process);

}  // namespace zandor
