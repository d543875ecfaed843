/*
 * Tries the file-name part first; a wanted text with a path separator in it can match only through
 * the whole-text comparison.
 */
#include "core/process_name.h"

#include "core/utf8_text.h"

namespace zandor {

bool ProcessNameMatches(std::string_view exe_text, std::string_view wanted) {
  return utf8::EqualsIgnoringAsciiCase(utf8::FileNamePart(exe_text), wanted) ||
         utf8::EqualsIgnoringAsciiCase(exe_text, wanted);
}

}  // namespace zandor
