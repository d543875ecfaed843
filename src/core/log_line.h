// The diagnostic hook of the whole program.
#pragma once

#include <string_view>

namespace zandor {

// Marks the points worth a diagnostic line and keeps nothing.
void LogLine(std::string_view text);

}  // namespace zandor
