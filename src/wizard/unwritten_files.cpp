#include "wizard/unwritten_files.h"

#include "core/texts.h"
#include "ui/question_form.h"
#include "win/text.h"
#include "wizard/skin_picture.h"

namespace zandor::ui {

std::vector<std::string> ListedFileLines(const std::vector<std::string>& texts, std::size_t listed) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < texts.size() && i < listed; ++i) lines.push_back(win::Utf8To936Lossy(texts[i]));
  if (texts.size() > listed)
    lines.push_back(std::string(texts::kMoreFilesBefore)
                        .append(std::to_string(texts.size() - listed))
                        .append(texts::kMoreFilesAfter));
  return lines;
}

std::vector<std::string> FinishFileLines(const std::vector<std::string>& texts, std::size_t rows) {
  if (rows == 0) return {};
  return ListedFileLines(texts, texts.size() <= rows ? rows : rows - 1);
}

bool AskAboutUnwrittenFiles(HWND owner, const std::vector<std::string>& texts) {
  // Enough to see which program holds them; the count says the rest.
  constexpr std::size_t kListed = 8;
  Question question;
  question.caption = texts::kSystemPromptCaption;
  question.heading = texts::kUnwrittenQuestionText;
  question.lines = ListedFileLines(texts, kListed);
  question.closing = texts::kUnwrittenAdviceText;
  // Trying again is the safe answer: nothing is given up by it.
  question.first_button = texts::kRetryCaption;
  question.second_button = texts::kIgnoreCaption;
  question.button_picture = [](int dpi) { return LoadSkinPicture(::GetModuleHandleW(nullptr), "BUTTON_MEDIUM", dpi); };
  return AskQuestion(owner, std::move(question));
}

}  // namespace zandor::ui
