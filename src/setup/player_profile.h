// Whose profile the per-user steps write to. An installer the player started
// without administrator rights elevates through a second instance of itself
// (src/app/elevation.h); when the player typed another account's password at
// the prompt, that instance runs as the other account, and its own profile
// and HKEY_CURRENT_USER are not the player's. The player's instance then
// hands over the player's folders, and the steps that write links,
// config.ini, the per-user files and the Run value ask here where they go.
// Set once at start-up, before any other thread runs; without it, every
// answer is this process's own profile, as for a run started elevated.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace zandor {

struct PlayerProfile {
  // The player's account (a SID text), read from the player's instance's
  // token, never from what it sent.
  std::string sid;
  // The player's roaming application data, desktop and start menu programs
  // folders, as the player's instance found them.
  std::string appdata;
  std::string desktop;
  std::string programs;
};

void SetPlayerProfile(PlayerProfile profile);

// Back to this process's own profile (a run sets the profile once and keeps
// it; tests put it back).
void ClearPlayerProfile();

// The handed-over profile, or null when this process's own profile is the
// player's.
const PlayerProfile* HandedOverProfile();

// The player's roaming application data folder (no trailing separator): the
// handed-over one, else own (what the caller finds in its own profile).
std::string PlayerAppData(std::string own);

// The player's desktop folder, the same way.
std::string PlayerDesktop(std::string own);

// The player's start menu programs folder, or nullopt when the caller reads
// its own profile's.
std::optional<std::string> HandedOverPrograms();

// A key of the player's registry hive: under HKEY_USERS\<sid> when a profile
// was handed over, else under HKEY_CURRENT_USER. path has no leading
// separator.
struct PlayerKey {
  HKEY root;
  std::string path;
};
PlayerKey PlayerHiveKey(std::string_view path);

// True when the handed-over profile belongs to another account than the one
// this process runs as: then nothing acts on the shell's own per-user state
// (taskbar pins), which would be this account's, not the player's.
bool PlayerIsAnotherAccount();

// The SID text of a token's user; empty when the token cannot be read.
std::string TokenUserSid(HANDLE token);

}  // namespace zandor
