#include "win/account.h"

#include <windows.h>

#include <vector>

#include "win/unique.h"

namespace zandor::win {

bool RunsAsLocalSystem() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  const UniqueHandle owned(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return false;
  std::vector<unsigned char> buffer(size);
  if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return false;
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
  return ::IsWellKnownSid(user->User.Sid, WinLocalSystemSid) != FALSE;
}

}  // namespace zandor::win
