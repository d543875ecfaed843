// Pictures decoded through WIC into 8-bit RGBA, and the program's own badge.
#include <gtest/gtest.h>

#include "core/badge_picture.h"
#include "core/png_writer.h"
#include "ui_harness.h"
#include "win/error.h"
#include "win/wic_picture.h"

namespace zandor {
namespace {

// Encodes tiny PNG images in memory, decodes them through WIC and compares the RGBA bytes, then
// does the same with the badge stored as a resource. COM must be ready before a decode, so each
// test starts with EnsureCom.
TEST(DecodePicture, GivesStraightRgbaForEveryColourType) {
  test::EnsureCom();
  // The first pixel has colour but alpha 0. Premultiplied output would turn its 10, 20, 30 into
  // zeros, so it shows that the colours stay straight.
  const std::uint8_t rgba[] = {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 1, 2, 3, 4};
  const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3};
  const std::uint8_t grey[] = {0, 77, 200, 255};
  struct Case {
    PngColourType type;
    const std::uint8_t* pixels;
    std::uint8_t want[16];
  };
  // Without an alpha channel the result gets alpha 255, and a grey value fills three channels: 77
  // becomes 77, 77, 77, 255.
  const Case cases[] = {
      {PngColourType::kRgba, rgba, {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 1, 2, 3, 4}},
      {PngColourType::kRgb, rgb, {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255}},
      {PngColourType::kGray, grey, {0, 0, 0, 255, 77, 77, 77, 255, 200, 200, 200, 255, 255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    const std::string png = EncodePng(2, 2, c.type, c.pixels);
    const Picture p = win::DecodePicture(png.data(), png.size());
    ASSERT_EQ(p.width, 2);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.rgba, std::vector<std::uint8_t>(c.want, c.want + 16)) << "colour type " << int(c.type);
  }
}

TEST(DecodePicture, RefusesBytesThatAreNoPicture) {
  test::EnsureCom();
  // The eight signature bytes are right and what follows is not, so a check of the signature alone
  // would let this through.
  const std::string junk = "\x89PNG\r\n\x1a\nnot really";
  EXPECT_THROW(win::DecodePicture(junk.data(), junk.size()), win::ComError);
}

TEST(DecodePicture, TheProgramsBadgeResourceIsTheBadgePixelForPixel) {
  test::EnsureCom();
  // A null name gives the running test executable, which must therefore carry the badge resource
  // itself.
  const Picture badge = win::LoadPictureResource(::GetModuleHandleW(nullptr), "Qz_Btn_Number");
  const Picture want = BadgePicture();
  EXPECT_EQ(badge.width, want.width);
  EXPECT_EQ(badge.height, want.height);
  EXPECT_TRUE(badge.rgba == want.rgba);
}

}  // namespace
}  // namespace zandor
