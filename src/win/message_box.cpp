#include "win/message_box.h"

#include "win/text936.h"

namespace zandor::win {

int MessageBox936(HWND owner, std::string_view text, std::string_view caption, UINT flags) {
  return ::MessageBoxW(owner, Wide936(text).c_str(), Wide936(caption).c_str(), flags);
}

}  // namespace zandor::win
