#include "ui/label.h"

#include "ui/canvas.h"
#include "ui/scale.h"
#include "win/error.h"
#include "win/text.h"

namespace zandor::ui {

TLabel::TLabel() { SetBounds(Left(), Top(), 65, 17); }

void TLabel::Load(const Properties& p) {
  // While auto-size is on, the setters below measure again and replace the width and height given
  // here; left and top stay.
  LoadBounds(p.Left, p.Top, p.Width, p.Height);
  LoadProperty(p.Alignment, [this](TAlignment v) { SetAlignment(v); });
  LoadProperty(p.AutoSize, [this](bool v) { SetAutoSize(v); });
  LoadProperty(p.Color, [this](TColor v) { SetColor(v); });
  LoadProperty(p.Font, [this](const TFont& v) { SetFont(v); });
  LoadProperty(p.Caption, [this](const std::string& v) { SetCaption(v); });
  LoadProperty(p.Transparent, [this](bool v) { SetTransparent(v); });
  LoadProperty(p.Visible, [this](bool v) { SetVisible(v); });
  if (p.OnClick) OnClick = p.OnClick;
  if (p.OnMouseMove) OnMouseMove = p.OnMouseMove;
}

void TLabel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Invalidate();
}

void TLabel::SetAutoSize(bool value) {
  auto_size_ = value;
  AdjustSize();
}

void TLabel::SetColor(TColor value) {
  color_ = value;
  Invalidate();
}

void TLabel::SetTransparent(bool value) {
  transparent_ = value;
  Invalidate();
}

void TLabel::SetPathEllipsis(bool value) {
  path_ellipsis_ = value;
  Invalidate();
}

void TLabel::TextChanged() {
  AdjustSize();
  Invalidate();
}

void TLabel::FontChanged() {
  AdjustSize();
  Invalidate();
}

unsigned TLabel::Format() const {
  unsigned format = DT_EXPANDTABS | DT_NOPREFIX;
  if (alignment_ == taRightJustify) format |= DT_RIGHT;
  if (alignment_ == taCenter) format |= DT_CENTER;
  if (path_ellipsis_) format |= DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS;
  return format;
}

void TLabel::AdjustSize() {
  if (!auto_size_) return;
  win::UniqueMemoryDc dc(::CreateCompatibleDC(nullptr));
  if (!dc) win::ThrowLastError("CreateCompatibleDC");
  // Measured in the font as it is drawn at the window's scale; the layout
  // size is rounded up, so the scaled place holds the whole text.
  TFont scaled = Font();
  scaled.Height = ScaleLength(scaled.Height, Dpi());
  win::UniqueGdiObject font = CreateFontHandle(scaled);
  win::DcSelection selection(dc.get(), font.get());
  std::wstring text = win::Wide936(Caption());
  RECT r{0, 0, 0, 0};
  ::DrawTextW(dc.get(), text.data(), static_cast<int>(text.size()), &r, Format() | DT_CALCRECT);
  const auto to_layout = [this](LONG length) {
    // Adding Dpi() - 1 rounds up: 101 pixels at 144 per inch become (9696 + 143) / 144 = 68. Plain
    // division would give 67, which scales to 100.5 and cuts the text.
    return static_cast<int>((static_cast<long long>(length) * kDesignDpi + Dpi() - 1) / Dpi());
  };
  SetBounds(DesignBounds().left, DesignBounds().top, to_layout(r.right), to_layout(r.bottom));
}

// Glyph widths do not grow exactly with the scale, so the layout size is measured afresh before
// the base class acts.
void TLabel::ScaleChanged() {
  AdjustSize();
  TControl::ScaleChanged();
}

void TLabel::Paint(TCanvas& canvas) {
  if (!transparent_) canvas.FillRect(RECT{0, 0, Width(), Height()}, color_);
  canvas.Font() = Font();
  canvas.BrushStyle = bsClear;
  canvas.DrawText(Caption(), RECT{0, 0, Width(), Height()}, Format());
}

}  // namespace zandor::ui
