// A text on the parent's surface: one or more lines of its caption in its
// font, aligned in its bounds, over its own colour or, when transparent, over
// whatever lies beneath. With AutoSize (the default) the bounds follow the
// text. '&' is drawn as it is.
#pragma once

#include <oleacc.h>

#include <optional>
#include <string>

#include "ui/control.h"

namespace zandor::ui {

class TLabel : public TControl {
 public:
  // A form description, applied in member order (see TQzButton::Properties).
  struct Properties {
    std::optional<int> Left{}, Top{}, Width{}, Height{};
    std::optional<TAlignment> Alignment{};
    std::optional<bool> AutoSize{};
    std::optional<TColor> Color{};
    std::optional<TFont> Font{};
    std::optional<std::string> Caption{};
    std::optional<bool> Transparent{};
    std::optional<bool> Visible{};
    TNotifyEvent OnClick{};
    TMouseMoveEvent OnMouseMove{};
  };

  TLabel();

  // A label with no text has nothing to read: it is left out.
  long AccessibleRole() const override { return Caption().empty() ? 0 : ROLE_SYSTEM_STATICTEXT; }

  void Load(const Properties& properties);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  // One line, centred in the label's height, that loses the middle of its
  // path to an ellipsis when it does not fit its width, so its end (a file's
  // name) stays in sight; for a label whose size is set (AutoSize off).
  bool PathEllipsis() const { return path_ellipsis_; }
  void SetPathEllipsis(bool value);

 protected:
  void Paint(TCanvas& canvas) override;
  void TextChanged() override;
  void FontChanged() override;
  void ScaleChanged() override;

 private:
  unsigned Format() const;
  void AdjustSize();

  TAlignment alignment_ = taLeftJustify;
  bool auto_size_ = true;
  TColor color_ = clBtnFace;
  bool transparent_ = false;
  bool path_ellipsis_ = false;
};

}  // namespace zandor::ui
