#include "core/process_name.h"

#include "core/cp936.h"

namespace zandor {

bool ProcessNameMatches(std::string_view exe_text, std::string_view wanted) {
  return EqualsIgnoringAsciiCase(FileNamePart(exe_text), wanted) || EqualsIgnoringAsciiCase(exe_text, wanted);
}

}  // namespace zandor
