// Writes the image button's number badge, res/qz_btn_number.png, from its
// description in core/badge_picture.cpp. The output is the same bytes on
// every run; the unit tests check that the checked-in file still is.
//   mkbadge OUT.png
#include <cstdio>
#include <fstream>
#include <iostream>

#include "core/badge_picture.h"
#include "core/png_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mkbadge OUT.png\n";
    return 2;
  }
  const std::string png = zandor::EncodePng(zandor::BadgePicture());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) {
    std::cerr << "mkbadge: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
