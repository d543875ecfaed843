// A question in the product's style: a small borderless window of the
// framework on the skin's dark ground, owned by the window that asks, with a
// heading, a list of lines (paths keep their ends in sight), a closing
// sentence and two skinned buttons. The owner is disabled while it is open;
// Enter answers the first button (the safe one, focused at the start), Esc,
// Alt+F4 and the close answer the second.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/picture.h"
#include "ui/form.h"
#include "ui/qz_button.h"

namespace zandor::ui {

struct Question {
  std::string caption;  // the window's title, for the taskbar and tools (code page 936)
  std::string heading;  // code page 936, as every text here
  std::vector<std::string> lines;
  std::string closing;
  std::string first_button;   // Enter
  std::string second_button;  // Esc
  // The buttons' four-frame strip at a window's pixels per inch.
  std::function<Picture(int dpi)> button_picture;
};

class TQuestionForm : public TForm {
 public:
  explicit TQuestionForm(Question question);

  // Shows the question owned by owner and waits for the answer: true for the
  // first button.
  bool Ask(HWND owner);

  // The buttons, for tests.
  TQzButton* FirstButton() const { return first_; }
  TQzButton* SecondButton() const { return second_; }

  bool DialogKey(UINT key) override;

 protected:
  void FormCreate() override;
  const wchar_t* WindowClassName() const override { return L"TQuestionForm"; }
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void PaintBackground(TCanvas& canvas, int width, int height) override;
  void DpiChanged() override;

 private:
  void Answer(bool first);

  Question question_;
  TQzButton* first_ = nullptr;
  TQzButton* second_ = nullptr;
  bool answered_ = false;
  bool answer_ = false;
};

// The question asked of owner, in the product's style; true for the first
// button.
bool AskQuestion(HWND owner, Question question);

}  // namespace zandor::ui
