// The conversions at the W boundary: the model's UTF-8 to and from UTF-16,
// code page 936 (file-list names, product texts) into the model, and the
// model into code page 936 where a format stores it.
#include "win/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zandor {
namespace {

TEST(TextModel, Utf8AndUtf16CarryEveryCharacter) {
  const struct {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"", L""},
      {"C:\\Program Files\\zandor", L"C:\\Program Files\\zandor"},
      {"C:\\users\\Søren_한\\Downloads", L"C:\\users\\S\u00F8ren_\uD55C\\Downloads"},
      {"D:\\游戏\\zandor", L"D:\\\u6E38\u620F\\zandor"},
      {"\xF0\x9F\x8E\xAE.txt", L"\xD83C\xDFAE.txt"},  // outside the BMP: a surrogate pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win::Wide(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(win::Narrow(c.wide), c.utf8) << c.utf8;
  }
  EXPECT_EQ(win::Wide("a\xFF"
                      "b"),
            L"a\uFFFDb")
      << "a byte that is not UTF-8";
}

TEST(TextModel, CodePage936BecomesTheModelsText) {
  const struct {
    std::string cp936;
    std::string utf8;
  } cases[] = {
      {"zandor.exe", "zandor.exe"},
      {"download\\\xCB\xB5\xC3\xF7.txt", "download\\说明.txt"},  // a file-list name
      {"\xB0\x5C.dat", "癨.dat"},                                // a trail byte of value "\" stays inside its character
      {"\xDD\x41\\a", "軦\\a"},                                  // a trail byte in the letter range likewise
      {"\xB8\xB2\xB8\xC7\xCA\xA7\xB0\xDC", "覆盖失败"},          // a product text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win::Utf8From936(c.cp936), c.utf8) << c.utf8;
    EXPECT_EQ(win::Wide936(c.cp936), win::Wide(c.utf8)) << c.utf8;
  }
}

TEST(TextModel, TheModelBecomesCodePage936OnlyWhereEveryCharacterHasAForm) {
  const struct {
    std::string utf8;
    std::optional<std::string> cp936;
    std::string lossy;
  } cases[] = {
      {"160", "160", "160"},
      {"渠道7",
       "\xC7\xFE\xB5\xC0"
       "7",
       "\xC7\xFE\xB5\xC0"
       "7"},
      {"é", "\xA8\xA6", "\xA8\xA6"},  // a pinyin letter code page 936 has
      {"Søren_한", std::nullopt, "S?ren_?"},
      {"a?b", "a?b", "a?b"},  // a question mark of its own is no loss
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win::Utf8To936(c.utf8), c.cp936) << c.utf8;
    EXPECT_EQ(win::Utf8To936Lossy(c.utf8), c.lossy) << c.utf8;
  }
  EXPECT_EQ(win::Utf8To936("\xF0\x9F\x8E\xAE.txt"), std::nullopt) << "a character outside the BMP";
  EXPECT_EQ(win::Utf8To936("a\xFF"), std::nullopt) << "a byte that is not UTF-8";
}

}  // namespace
}  // namespace zandor
