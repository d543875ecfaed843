#include "ui/main_frm.h"

#include "core/texts.h"

namespace zandor::ui {

TMain_Frm* Main_Frm = nullptr;

TMain_Frm::TMain_Frm() {
  width_ = 680;
  height_ = 480;
  caption_ = texts::kAppTitle;
}

void TMain_Frm::FormCreate() {}

}  // namespace zandor::ui
