#include "ui/cancel_question.h"

#include "core/texts.h"
#include "win/message_box.h"
#include "win/text.h"

namespace zandor::ui {

bool ConfirmCancel(HWND owner) {
  return win::ShowMessageBox(owner, win::Utf8From936(texts::kCancelConfirmText),
                             win::Utf8From936(texts::kSystemPromptCaption),
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace zandor::ui
