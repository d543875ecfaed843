/*
 * Widens both texts, waits in MessageBoxW until the box closes and returns its answer unchanged, 0
 * on failure.
 */
#include "win/message_box.h"

#include "win/text.h"

namespace zandor::win {

int ShowMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags) {
  return ::MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), flags);
}

}  // namespace zandor::win
