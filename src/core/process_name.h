// The rule by which a process entry's executable text matches a wanted name,
// as process control (setup/process_control.h) asks the client's programs to
// end. Both texts are UTF-8,
// as the system's process list hands names over.
#pragma once

#include <string_view>

namespace zandor {

// True when the file-name part of exe_text, or else the whole of it, equals
// wanted after folding the ASCII letters a-z only.
bool ProcessNameMatches(std::string_view exe_text, std::string_view wanted);

}  // namespace zandor
