#include "wizard/skin_picture.h"

#include <string>

#include "ui/scale.h"
#include "win/wic_picture.h"

namespace zandor::ui {

Picture LoadSkinPicture(HMODULE module, const char* name, int dpi) {
  constexpr int kDoubleDpi = 2 * kDesignDpi;
  const std::string double_name = std::string(name) + "_2X";
  if (dpi > kDesignDpi && ::FindResourceA(module, double_name.c_str(), MAKEINTRESOURCEA(10)) != nullptr) {
    const Picture art = win::LoadPictureResource(module, double_name.c_str());
    return ScalePicture(art, ::MulDiv(art.width, dpi, kDoubleDpi), ::MulDiv(art.height, dpi, kDoubleDpi));
  }
  const Picture art = win::LoadPictureResource(module, name);
  if (dpi == kDesignDpi) return art;
  return ScalePicture(art, ScaleLength(art.width, dpi), ScaleLength(art.height, dpi));
}

}  // namespace zandor::ui
