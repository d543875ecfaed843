// The skinned push button: a windowless control drawn from PNG pictures with
// per-pixel alpha (four separate pictures, or one strip of four frames), with
// an optional 3D frame, a plain or haloed caption and a red number badge.
// Buttons of one parent that share a non-zero GroupID act like radio buttons
// for their Down flag.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/picture.h"
#include "ui/control.h"
#include "ui/paint_state.h"
#include "win/module.h"

namespace zandor::ui {

enum TU8ButtonLayout : std::uint8_t { blImage = 0, blDownImage = 1 };
enum TU8ButtonStyle : std::uint8_t { bsDefault = 0, bsFlat = 1, bsNoFrame = 2 };

class TQzButton : public TControl {
 public:
  // A form description of a button. Its members stand in the order the
  // properties are applied, and C++ requires designated initialisers in that
  // same order, so a description reads as it loads:
  //   button->Load({.Left = 168, .Top = 384, .Width = 270, .Height = 68,
  //                 .ButtonLayout = blImage, .Down = false, .Image = &strip, ...});
  // An omitted property keeps its initial value.
  struct Properties {
    std::optional<int> Left{}, Top{}, Width{}, Height{};
    std::optional<bool> TextShadow{};
    std::optional<bool> Visible{};
    std::optional<int> Tag{};
    std::optional<TU8ButtonLayout> ButtonLayout{};
    std::optional<TU8ButtonStyle> ButtonStyle{};
    std::optional<bool> Down{};
    const Picture* ImageDown = nullptr;
    const Picture* ImageNormal = nullptr;
    const Picture* ImageDisabled = nullptr;
    const Picture* ImageOver = nullptr;
    const Picture* Image = nullptr;
    std::optional<bool> ShowCaption{};
    std::optional<std::int32_t> GroupID{};
    std::optional<TAlignment> Alignment{};
    std::optional<TFont> Font{};
    std::optional<std::string> Caption{};
    std::optional<bool> Enabled{};
    std::optional<std::int32_t> Number{};
    TNotifyEvent OnClick{};
    TNotifyEvent OnDblClick{};
    std::optional<bool> OneImage{};
    TMouseEvent OnMouseDown{};
    TMouseMoveEvent OnMouseMove{};
    TMouseEvent OnMouseUp{};
    TNotifyEvent OnMouseEnter{};
    TNotifyEvent OnMouseExit{};
    std::optional<bool> ShowNumber{};
  };

  // Finds the badge picture "Qz_Btn_Number" in the module (the running
  // program when none is given); a module without it is a construction error.
  // The picture is decoded when a badge is first painted: a button that never
  // shows one decodes nothing.
  explicit TQzButton(HMODULE resources = nullptr);

  long AccessibleRole() const override { return ROLE_SYSTEM_PUSHBUTTON; }
  long AccessibleState() const override;

  void Load(const Properties& properties);

  bool TextShadow() const { return text_shadow_; }
  void SetTextShadow(bool value) { text_shadow_ = value; }
  // A plain caption drawn over a ring of this colour, width layout pixels
  // wide, so it stands out of a bright or glossy face; none by default.
  std::optional<TColor> CaptionOutline() const { return caption_outline_; }
  void SetCaptionOutline(std::optional<TColor> value, int width = 1);
  TU8ButtonLayout ButtonLayout() const { return layout_; }
  void SetButtonLayout(TU8ButtonLayout value);
  TU8ButtonStyle ButtonStyle() const { return style_; }
  void SetButtonStyle(TU8ButtonStyle value);
  bool Down() const { return down_; }
  // Ignored while disabled; releases the group first when GroupID is not 0.
  void SetDown(bool value);

  // The setters copy the picture into the button's own.
  const Picture& ImageDown() const { return image_down_; }
  void SetImageDown(const Picture& picture);
  const Picture& ImageNormal() const { return image_normal_; }
  void SetImageNormal(const Picture& picture);
  const Picture& ImageDisabled() const { return image_disabled_; }
  void SetImageDisabled(const Picture& picture);
  const Picture& ImageOver() const { return image_over_; }
  void SetImageOver(const Picture& picture);
  const Picture& Image() const { return image_; }  // the four-frame strip
  void SetImage(const Picture& picture);

  bool ShowCaption() const { return show_caption_; }
  void SetShowCaption(bool value) { show_caption_ = value; }
  std::int32_t GroupID() const { return group_id_; }
  void SetGroupID(std::int32_t value) { group_id_ = value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  std::int32_t Number() const { return number_; }
  void SetNumber(std::int32_t value);
  bool OneImage() const { return one_image_; }
  void SetOneImage(bool value) { one_image_ = value; }
  bool ShowNumber() const { return show_number_; }
  void SetShowNumber(bool value) { show_number_ = value; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;

  PaintState State() const { return state_; }

  // Sets Down to false on every other button of the parent with this group
  // id, in the parent's control order.
  void ReleaseGroup(std::int32_t group_id);

  void Click() override;
  bool ShowsHover() const override { return true; }

 protected:
  void Paint(TCanvas& canvas) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void EnabledChanged() override;

 private:
  bool Locked() const { return layout_ == blDownImage && down_; }
  void AssignPicture(Picture& own, const Picture& picture);
  void PaintPicture(TCanvas& canvas);
  void PaintCaption(TCanvas& canvas);
  void PaintBadge(TCanvas& canvas);

  bool text_shadow_ = false;
  std::optional<TColor> caption_outline_;
  int caption_outline_width_ = 1;
  TU8ButtonLayout layout_ = blImage;
  TU8ButtonStyle style_ = bsDefault;
  bool down_ = false;
  Picture image_down_;
  Picture image_normal_;
  Picture image_disabled_;
  Picture image_over_;
  Picture image_;
  bool show_caption_ = false;
  std::int32_t group_id_ = 0;
  TAlignment alignment_ = taLeftJustify;
  std::int32_t number_ = 0;
  bool one_image_ = false;
  bool show_number_ = false;
  win::ResourceBytes badge_bytes_;
  Picture badge_;  // decoded on first use
  PaintState state_ = psNormal;
};

}  // namespace zandor::ui
