// The number badge: its pixels as described, and the checked-in PNG being
// exactly what tools/mkbadge writes from them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "core/badge_picture.h"
#include "core/png_writer.h"

namespace zandor {
namespace {

// The channels are ints so that a failure message prints them as numbers; a std::uint8_t would be
// streamed as a character.
struct Rgba {
  int r, g, b, a;
};

Rgba At(const Picture& p, int x, int y) {
  const std::uint8_t* px = p.Pixel(x, y);
  return Rgba{px[0], px[1], px[2], px[3]};
}

// Compares all four channels in one check, so a wrong pixel gives a single message with its
// position and full colour.
void ExpectPixel(const Picture& p, int x, int y, Rgba want) {
  const Rgba got = At(p, x, y);
  EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a)
      << "(" << x << "," << y << ") is " << got.r << " " << got.g << " " << got.b << " / " << got.a;
}

TEST(BadgePicture, IsTheRedBoxWithItsRingsCornersAndShadow) {
  const Picture p = BadgePicture();
  ASSERT_EQ(p.width, 18);
  ASSERT_EQ(p.height, 18);
  // The box starts at row 2. Only alpha matters in the rows above it, as a fully transparent pixel
  // shows no colour.
  for (int x = 0; x < 18; ++x) {
    EXPECT_EQ(At(p, x, 0).a, 0);
    EXPECT_EQ(At(p, x, 1).a, 0);
  }
  // Picks pixels from the border, the two rings inside it and the fill, mostly at corners and at
  // both ends of an edge, where an off-by-one in a ring would show.
  const struct {
    int x, y;
    Rgba want;
  } cases[] = {
      {0, 2, {203, 63, 63, 150}},    {17, 2, {203, 63, 63, 150}},   // top corners of the border
      {0, 15, {197, 61, 61, 155}},   {17, 15, {197, 61, 61, 155}},  // bottom corners
      {5, 2, {203, 63, 63, 255}},    {0, 8, {203, 63, 63, 255}},     {17, 9, {203, 63, 63, 255}},
      {9, 15, {203, 63, 63, 255}},   {1, 3, {242, 101, 101, 255}},   {16, 3, {242, 101, 101, 255}},
      {1, 14, {242, 101, 101, 255}}, {16, 14, {242, 101, 101, 255}},  // the inner ring's corners
      {2, 3, {241, 90, 90, 255}},    {1, 4, {241, 90, 90, 255}},     {16, 13, {241, 90, 90, 255}},
      {15, 14, {241, 90, 90, 255}},  {2, 4, {240, 75, 75, 255}},     {15, 13, {240, 75, 75, 255}},
      {8, 9, {240, 75, 75, 255}},
  };
  for (const auto& c : cases) ExpectPixel(p, c.x, c.y, c.want);
  // Red 240 occurs in the fill alone, as the rings have 241 and 242 and the border 203 or 197. The
  // box is 18 by 14, and two pixels off each side leave 14 by 10.
  int fill = 0;
  for (int y = 2; y <= 15; ++y)
    for (int x = 0; x < 18; ++x)
      if (At(p, x, y).r == 240) ++fill;
  EXPECT_EQ(fill, 14 * 10);

  // The shadow fades downwards and to the sides: row 17 has a third of the alpha of row 16, so 36
  // becomes 12 and 27 becomes 9.
  const int shadow16[18] = {9, 27, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 27, 9};
  const int shadow17[18] = {3, 9, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 9, 3};
  for (int x = 0; x < 18; ++x) {
    ExpectPixel(p, x, 16, Rgba{0, 0, 0, shadow16[x]});
    ExpectPixel(p, x, 17, Rgba{0, 0, 0, shadow17[x]});
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(BadgePicture, TheCheckedInPngIsWhatTheGeneratorWrites) {
  const std::string file = ReadFile(std::string(ZANDOR_SOURCE_DIR) + "/res/qz_btn_number.png");
  ASSERT_FALSE(file.empty()) << "res/qz_btn_number.png is missing";
  // EXPECT_TRUE instead of EXPECT_EQ keeps the binary contents of both files out of the failure
  // message.
  EXPECT_TRUE(file == EncodePng(BadgePicture()))
      << "res/qz_btn_number.png is out of date: run build/native/tools/mkbadge res/qz_btn_number.png";
}

// The cast to an unsigned byte comes first because char may be signed: 0x89 would otherwise widen
// to 0xFFFFFF89 and spoil the higher bytes.
std::uint32_t BigEndian32(const std::string& s, std::size_t at) {
  return (std::uint32_t{static_cast<std::uint8_t>(s[at])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(s[at + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(s[at + 2])} << 8) | static_cast<std::uint8_t>(s[at + 3]);
}

TEST(EncodePng, WritesChunksWithGoodChecksumsAndRowsZlibReadsBack) {
  const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2, no alpha
  const std::string png = EncodePng(2, 2, PngColourType::kRgb, rgb);
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string types;
  std::string idat;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so the next one
  // starts 12 + length further on. IHDR has 13 bytes of data, which puts the chunk after it at 8 +
  // 25 = 33.
  for (std::size_t at = 8; at < png.size();) {
    const std::uint32_t length = BigEndian32(png, at);
    const std::string type = png.substr(at + 4, 4);
    // The checksum covers the type and the data but not the length field, so the body starts at
    // the type.
    const std::string body = png.substr(at + 4, 4 + length);
    EXPECT_EQ(BigEndian32(png, at + 8 + length),
              crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())))
        << type;
    if (type == "IHDR") {
      EXPECT_EQ(BigEndian32(png, at + 8), 2u);
      EXPECT_EQ(png[at + 16], 8) << "bit depth";
      EXPECT_EQ(png[at + 17], 2) << "colour type";
    }
    if (type == "IDAT") idat = png.substr(at + 8, length);
    types += type + " ";
    at += 12 + length;
  }
  EXPECT_EQ(types, "IHDR IDAT IEND ");
  // A row is one filter byte and 2 pixels of 3 bytes, so two rows unpack to 14 bytes.
  std::string raw(2 * (1 + 6), '\0');
  uLongf raw_size = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size, reinterpret_cast<const Bytef*>(idat.data()),
                       static_cast<uLong>(idat.size())),
            Z_OK);
  // The escapes are octal, so \10 to \14 are 8 to 12. The explicit length is needed because the
  // text starts with a NUL, the filter byte 0 of the first row.
  EXPECT_EQ(raw, std::string("\0\1\2\3\4\5\6\0\7\10\11\12\13\14", 14));
}

TEST(EncodePng, RefusesAPictureWithoutPixels) { EXPECT_THROW(EncodePng(Picture{}), std::invalid_argument); }

}  // namespace
}  // namespace zandor
