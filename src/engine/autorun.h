// Starting the client with Windows, when the user asked for it.
#pragma once

#include <string_view>

namespace zandor::engine {

// With autorun_ticked, sets the current user's Run value "Zandor" to
// install_path + "\zandor.exe" (no quotes, no arguments). Unticked, nothing
// is opened and a value left by an earlier install stays. Failures are
// swallowed: autorun is a convenience, never a reason to stop.
void WriteAutoRun(std::string_view install_path, bool autorun_ticked);

}  // namespace zandor::engine
