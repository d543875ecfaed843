// A still picture on the parent's surface, drawn at the control's top-left
// corner with per-pixel alpha and clipped to its bounds.
#pragma once

#include <optional>

#include "core/picture.h"
#include "ui/control.h"

namespace zandor::ui {

class TImage : public TControl {
 public:
  // A form description, applied in member order (see TQzButton::Properties).
  struct Properties {
    std::optional<int> Left{}, Top{}, Width{}, Height{};
    std::optional<bool> AutoSize{};
    const zandor::Picture* Picture = nullptr;
    std::optional<bool> Visible{};
    TNotifyEvent OnClick{};
    TMouseEvent OnMouseDown{};
    TMouseMoveEvent OnMouseMove{};
    TMouseEvent OnMouseUp{};
  };

  TImage();

  void Load(const Properties& properties);

  const zandor::Picture& Picture() const { return picture_; }
  void SetPicture(const zandor::Picture& picture);
  // On: the bounds take the picture's size.
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool value);

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  void AdjustSize();

  zandor::Picture picture_;
  bool auto_size_ = false;
};

}  // namespace zandor::ui
