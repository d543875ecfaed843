// The install wizard form.
#pragma once

#include "ui/form.h"

namespace zandor::ui {

class TMain_Frm : public TForm {
 public:
  TMain_Frm();

 protected:
  void FormCreate() override;
  const wchar_t* WindowClassName() const override { return L"TMain_Frm"; }
};

// The wizard form of the process, set when start-up creates it.
extern TMain_Frm* Main_Frm;

}  // namespace zandor::ui
