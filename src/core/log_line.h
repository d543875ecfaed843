// The diagnostic hook of the whole program.
#pragma once

#include <string_view>

namespace zandor {

// A diagnostic line (UTF-8) for the run's log; kept nowhere while no log is
// open.
void LogLine(std::string_view text);

// Where LogLine's texts go from now on (the run log); null: nowhere. Set on
// the main thread before other threads start; called from any thread.
using LogLineSink = void (*)(std::string_view text);
void SetLogLineSink(LogLineSink sink);

}  // namespace zandor
