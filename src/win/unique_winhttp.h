// The owner of a WinHTTP handle (session, connection or request), kept apart
// from unique.h so only the code that speaks HTTP includes <winhttp.h>.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include "win/unique.h"

namespace zandor::win {

struct InternetTraits {
  using Type = HINTERNET;
  static HINTERNET Invalid() { return nullptr; }
  static bool IsValid(HINTERNET h) { return h != nullptr; }
  static void Close(HINTERNET h) { ::WinHttpCloseHandle(h); }
};

using UniqueInternet = Unique<InternetTraits>;

}  // namespace zandor::win
