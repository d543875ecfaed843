// The installer starts with the player's own token (its manifest asks for no
// more) and elevates only for the install: a second instance of its own file,
// started with ShellExecuteExW "runas", runs the whole run (the wizard, the
// mutex, the machine-wide work) while the player's instance waits for it and
// ends with its exit code. The player may have typed another account's
// password at the prompt; so the player's instance hands the elevated one the
// player's folders over a pipe of its own, and the elevated instance writes
// the player's things there and into the player's hive (setup/player_profile.h).
//
// The channel: the player's instance makes a pipe of an unpredictable name
// (the first and only instance of that name, open to SYSTEM, Administrators
// and the player) and passes that name as the first argument; the elevated
// instance connects only to a pipe served by its own parent, reads the
// player's account from that process's token, and refuses the run when any
// of it does not hold. The player's instance writes only to the process it
// started. The argument names nothing but that pipe.
#pragma once

#include <optional>
#include <string>

namespace zandor::app {

// The first step of a run. In a player's instance without elevation: starts
// the elevated instance, serves it the player's folders and returns its exit
// code (1 when the player declined the prompt, 2 when it could not start),
// which ends this run. Otherwise nullopt: the run goes on in this process.
std::optional<int> ElevateForPlayer();

// In the elevated instance, once the run's log is open and before anything
// per-user is read or the single-instance object taken: the player's profile
// taken from the player's instance, each refusal logged. False: the hand-over
// failed and the run ends (2). True also for a run without a hand-over,
// which keeps its own profile.
bool TakeHandedOverProfile();

// The program's command line as the player gave it: the system's, without the
// hand-over argument an elevated instance was started with.
std::wstring PlayerCommandLine();

}  // namespace zandor::app
