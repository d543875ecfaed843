// When Windows takes two names of a package for one file: letters without
// case beyond ASCII, and the parts it cannot make.
#include "core/windows_name.h"

#include <gtest/gtest.h>

#include <string>

namespace zandor {
namespace {

TEST(WindowsName, LettersCompareWithoutCaseAsNtfsComparesThem) {
  // Code page 936 bytes; the comments give the characters.
  const struct {
    const char* name;
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {"ASCII", "Readme.TXT", "README.txt", true},
      {"Cyrillic (Д.txt, д.txt)", "\xA7\xA5.txt", "\xA7\xD5.txt", true},
      {"Cyrillic Ё and ё, outside the run of the others", "\xA7\xA7", "\xA7\xD7", true},
      {"Greek (Ω, ω)", "\xA6\xB8", "\xA6\xD8", true},
      {"full-width Latin (Ａ, ａ)", "\xA3\xC1", "\xA3\xE1", true},
      {"small and capital Roman numerals (ⅰ, Ⅰ)", "\xA2\xA1", "\xA2\xF1", true},
      {"folder names too (Ω\\a, ω/A)", "\xA6\xB8\\a", "\xA6\xD8/A", true},
      {"full-width is not ASCII (Ａ, A)", "\xA3\xC1", "A", false},
      {"two Cyrillic letters (Д, Е)", "\xA7\xA5", "\xA7\xA6", false},
      {"a tone-marked letter has no capital in 936 (ā, a)", "\xA8\xA1", "a", false},
      {"Chinese characters stay (说, 明)", "\xCB\xB5", "\xC3\xF7", false},
      // 0x81 0x61: a double-byte character whose trail byte has the value of
      // "a"; it is no letter and folds with nothing.
      {"a trail byte is no ASCII letter", "\x81\x61", "\x81\x41", false},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowsNameKey(c.a) == WindowsNameKey(c.b), c.same) << c.name;
  EXPECT_EQ(WindowsNameKey("d/\xA7\xD5.txt"), "D\\\xA7\xA5.TXT") << "upper case, and \"/\" read as \"\\\"";
}

TEST(WindowsName, PartsEndingInADotOrASpaceOrEmptyCannotBeMade) {
  const struct {
    const char* path;
    bool drops;
  } cases[] = {
      {"name", false},         {"name.", true},     {"name ", true},     {"na.me", false},
      {" name", false},        {"dir.\\a", true},   {"dir \\a", true},   {"dir/a.", true},
      {"a\\\\b", true},        {"a\\", true},       {"\\a", true},       {".", true},
      {"a\\.\\b", true},       {"\xA7\xD5.", true}, {"\xA7\xD5", false}, {".hidden", false},
      {"a b\\c d.txt", false}, {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(HasPartWindowsDrops(c.path), c.drops) << '"' << c.path << '"';
}

}  // namespace
}  // namespace zandor
