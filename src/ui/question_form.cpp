#include "ui/question_form.h"

#include <algorithm>
#include <utility>

#include "ui/application.h"
#include "ui/canvas.h"
#include "ui/label.h"
#include "ui/scale.h"

namespace zandor::ui {

namespace {

// The skin's night ground and the rim of its glass plates.
constexpr TColor kGround = 0x280C0E;          // RGB 14, 12, 40
constexpr TColor kRim = 0xD8636C;             // RGB 108, 99, 216
constexpr TColor kLineColour = 0xF0D2D2;      // RGB 210, 210, 240
constexpr TColor kCaptionOutline = 0x461218;  // RGB 24, 18, 70: the captions keep 3:1 on the glass
constexpr TColor kClosingColour = 0xECB9B4;   // RGB 180, 185, 236, the title's

// The layout, at 96 pixels per inch.
constexpr int kWidth = 500;
constexpr int kMargin = 24;
constexpr int kHeadingTop = 22;
constexpr int kHeadingHeight = 24;
constexpr int kLineHeight = 20;
constexpr int kClosingHeight = 22;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 40;
constexpr int kButtonGap = 20;

int LinesTop() { return kHeadingTop + kHeadingHeight + 6; }
int ClosingTop(std::size_t lines) { return LinesTop() + static_cast<int>(lines) * kLineHeight + 10; }
int ButtonsTop(std::size_t lines) { return ClosingTop(lines) + kClosingHeight + 18; }
int FormHeight(std::size_t lines) { return ButtonsTop(lines) + kButtonHeight + 22; }

TFont TextFont(int height, TColor colour, bool bold = false) {
  TFont font;
  font.Height = height;
  font.Color = colour;
  font.Style = bold ? fsBold : 0;
  return font;
}

}  // namespace

TQuestionForm::TQuestionForm(Question question) : question_(std::move(question)) {
  width_ = kWidth;
  height_ = FormHeight(question_.lines.size());
  caption_ = question_.caption;
}

void TQuestionForm::FormCreate() {
  const auto label = [this](int top, int height, const std::string& text, const TFont& font, bool path) {
    auto* line = CreateControl<TLabel>();
    line->Load({.Left = kMargin,
                .Top = top,
                .Width = kWidth - 2 * kMargin,
                .Height = height,
                .AutoSize = false,
                .Font = font,
                .Caption = text,
                .Transparent = true});
    line->SetPathEllipsis(path);
  };
  label(kHeadingTop, kHeadingHeight, question_.heading, TextFont(-14, clWhite, true), false);
  for (std::size_t i = 0; i < question_.lines.size(); ++i)
    label(LinesTop() + static_cast<int>(i) * kLineHeight, kLineHeight, question_.lines[i], TextFont(-12, kLineColour),
          true);
  label(ClosingTop(question_.lines.size()), kClosingHeight, question_.closing, TextFont(-13, kClosingColour), false);

  const int top = ButtonsTop(question_.lines.size());
  const int left = (kWidth - 2 * kButtonWidth - kButtonGap) / 2;
  const auto button = [this, top](int x, const std::string& caption, bool first) {
    auto* made = CreateControl<TQzButton>();
    made->Load({.Left = x,
                .Top = top,
                .Width = kButtonWidth,
                .Height = kButtonHeight,
                .ButtonLayout = blImage,
                .ButtonStyle = bsFlat,
                .Down = false,
                .ShowCaption = true,
                .Alignment = taCenter,
                .Font = TextFont(-14, clWhite),
                .Caption = caption,
                .OneImage = true});
    made->SetCaptionOutline(kCaptionOutline);
    made->TabStop = true;
    made->OnClick = [this, first](TObject*) { Answer(first); };
    return made;
  };
  first_ = button(left, question_.first_button, true);
  second_ = button(left + kButtonWidth + kButtonGap, question_.second_button, false);
  DpiChanged();
}

void TQuestionForm::DpiChanged() {
  if (!question_.button_picture || first_ == nullptr) return;
  const Picture strip = question_.button_picture(Dpi());
  first_->SetImage(strip);
  second_->SetImage(strip);
}

void TQuestionForm::PaintBackground(TCanvas& canvas, int width, int height) {
  canvas.FillRect(RECT{0, 0, width, height}, kGround);
  // A one-pixel rim of the layout, as wide at every scale.
  const int rim = std::max(1, ScaleLength(1, Dpi()));
  canvas.FillRect(RECT{0, 0, width, rim}, kRim);
  canvas.FillRect(RECT{0, height - rim, width, height}, kRim);
  canvas.FillRect(RECT{0, 0, rim, height}, kRim);
  canvas.FillRect(RECT{width - rim, 0, width, height}, kRim);
}

bool TQuestionForm::DialogKey(UINT key) {
  if (key == VK_RETURN)
    first_->Click();
  else if (key == VK_ESCAPE)
    second_->Click();
  else
    return false;
  return true;
}

LRESULT TQuestionForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  // Alt+F4 and the system's close are the second answer, as Esc is.
  if (message == WM_CLOSE) {
    Answer(false);
    return 0;
  }
  return TForm::HandleMessage(message, wparam, lparam);
}

void TQuestionForm::Answer(bool first) {
  if (answered_) return;
  answer_ = first;
  answered_ = true;
}

bool TQuestionForm::Ask(HWND owner) {
  Owner = owner;
  CreateHandle();
  const bool disable = owner != nullptr && ::IsWindowEnabled(owner);
  if (disable) ::EnableWindow(owner, FALSE);
  Show();
  first_->SetFocus();
  Application().RunModal(*this, answered_);
  // The owner is enabled before the question goes, so it is the window
  // activated then.
  if (disable) ::EnableWindow(owner, TRUE);
  Hide();
  return answer_;
}

bool AskQuestion(HWND owner, Question question) {
  TQuestionForm form(std::move(question));
  return form.Ask(owner);
}

}  // namespace zandor::ui
