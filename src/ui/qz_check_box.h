// The skinned check box: a windowless control that draws the four-frame PNG
// strip of its checked or unchecked state and its caption to the right.
// Frames, left to right: normal, pressed, mouse over, disabled.
#pragma once

#include <oleacc.h>

#include <optional>
#include <string>

#include "core/picture.h"
#include "ui/control.h"
#include "ui/paint_state.h"

namespace zandor::ui {

class TQzCheckBox : public TControl {
 public:
  // A form description, applied in member order (see TQzButton::Properties):
  // Checked is set before Enabled, so a stored checked, disabled box loads
  // checked.
  struct Properties {
    std::optional<int> Left{}, Top{}, Width{}, Height{};
    std::optional<bool> Visible{};
    std::optional<int> Tag{};
    std::optional<bool> Checked{};
    const Picture* CheckImage = nullptr;
    const Picture* UnCheckImage = nullptr;
    std::optional<TFont> Font{};
    std::optional<std::string> Caption{};
    std::optional<bool> Enabled{};
    TNotifyEvent OnClick{};
    TNotifyEvent OnDblClick{};
    TMouseEvent OnMouseDown{};
    TMouseMoveEvent OnMouseMove{};
    TMouseEvent OnMouseUp{};
    TNotifyEvent OnMouseEnter{};
    TNotifyEvent OnMouseExit{};
  };

  TQzCheckBox();

  long AccessibleRole() const override { return ROLE_SYSTEM_CHECKBUTTON; }
  long AccessibleState() const override;

  void Load(const Properties& properties);

  bool Checked() const { return checked_; }
  // Ignored while disabled (a click still toggles the box).
  void SetChecked(bool value);
  const Picture& CheckImage() const { return check_image_; }
  void SetCheckImage(const Picture& picture);
  const Picture& UnCheckImage() const { return uncheck_image_; }
  void SetUnCheckImage(const Picture& picture);

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;

  PaintState State() const { return state_; }
  // The frame size of the last picture painted (0 before any).
  int FrameWidth() const { return frame_width_; }
  int FrameHeight() const { return frame_height_; }

  void Click() override;
  bool ShowsHover() const override { return true; }

 protected:
  void Paint(TCanvas& canvas) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;
  void EnabledChanged() override;

 private:
  void Toggle();

  bool checked_ = false;
  Picture check_image_;
  Picture uncheck_image_;
  PaintState state_ = psNormal;
  int frame_width_ = 0;
  int frame_height_ = 0;
};

}  // namespace zandor::ui
