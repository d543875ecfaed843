#include "setup/player_profile.h"

#include <sddl.h>

#include <utility>
#include <vector>

#include "win/text.h"

namespace zandor {

namespace {

// Written once before any other thread starts, read only afterwards.
std::optional<PlayerProfile>& Profile() {
  static std::optional<PlayerProfile> profile;
  return profile;
}

std::string OwnSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  std::string sid = TokenUserSid(token);
  ::CloseHandle(token);
  return sid;
}

}  // namespace

void SetPlayerProfile(PlayerProfile profile) { Profile() = std::move(profile); }

void ClearPlayerProfile() { Profile().reset(); }

const PlayerProfile* HandedOverProfile() { return Profile() ? &*Profile() : nullptr; }

std::string PlayerAppData(std::string own) { return Profile() ? Profile()->appdata : own; }

std::string PlayerDesktop(std::string own) { return Profile() ? Profile()->desktop : own; }

std::optional<std::string> HandedOverPrograms() {
  if (!Profile()) return std::nullopt;
  return Profile()->programs;
}

PlayerKey PlayerHiveKey(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  if (!Profile()) return {HKEY_CURRENT_USER, std::string(path)};
  return {HKEY_USERS, Profile()->sid + "\\" + std::string(path)};
}

bool PlayerIsAnotherAccount() {
  if (!Profile()) return false;
  static const std::string own = OwnSid();
  return own.empty() || own != Profile()->sid;
}

std::string TokenUserSid(HANDLE token) {
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<unsigned char> buffer(size);
  if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
  std::string sid = win::Narrow(text);
  ::LocalFree(text);
  return sid;
}

}  // namespace zandor
