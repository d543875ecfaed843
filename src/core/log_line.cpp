#include "core/log_line.h"

namespace zandor {

void LogLine(std::string_view) {}

}  // namespace zandor
