#include "core/setup_config.h"

#include <gtest/gtest.h>

#include <string>

namespace zandor {
namespace {

// Passes the length along with the pointer, so bytes after an embedded NUL are handed over and
// ignoring them is the parser's own work.
SetupSettings Parse(const std::string& text) { return ParseSetupConfig(text.data(), text.size()); }

TEST(SetupConfig, ReadsModeAndAreaFromTheTextsInstallersCarry) {
  const struct {
    const char* name;
    std::string text;
    const char* mode;
    const char* area;
  } cases[] = {
      {"shipped text", "[config]\r\nsetupmode=1\r\nareaid=160\r\n", "1", "160"},
      {"one line joined by bars", "[config]|setupmode=2|areaid=7", "2", "7"},
      {"capitals and spaces around =", "[CONFIG]\nSetupMode = 2\n", "2", ""},
      {"empty value is not the default", "[config]\nsetupmode=\n", "", ""},
      {"quotes stay in the value", "[config]\nareaid=\"160\"\n", "1", "\"160\""},
      {"no config section", "[other]\nsetupmode=2\nareaid=9\n", "1", ""},
      {"lone CR separates lines", "[config]\rsetupmode=2\rareaid=5", "2", "5"},
      {"last key wins", "[config]\nareaid=1\nareaid=2\n", "1", "2"},
      {"last section of a name wins", "[config]\nareaid=1\nsetupmode=2\n[Config]\nareaid=3\n", "1", "3"},
      {"value keeps further =", "[config]\nareaid=a=b\n", "1", "a=b"},
      {"comment and keyless lines ignored", "[config]\n;setupmode=2\nsetupmode\nareaid=4\n", "1", "4"},
      {"lines before any section ignored", "setupmode=2\n[config]\n", "1", ""},
      {"text ends at NUL", std::string("[config]\nareaid=8\0\nsetupmode=2\n", 30), "1", "8"},
      {"quoted bar does not split", "[config]\nareaid='1|2'\n", "1", "'1|2'"},
      {"quote closed only by its own mark", "[config]\nareaid=\"a'|b\"|setupmode=2", "2", "\"a'|b\""},
      {"empty text", "", "1", ""},
      {"a UTF-8 byte order mark is skipped", "\xEF\xBB\xBF[config]\r\nsetupmode=2\r\nareaid=161\r\n", "2", "161"},
      {"only at the start", "[config]\r\n\xEF\xBB\xBFsetupmode=2\r\n", "1", ""},
  };
  for (const auto& c : cases) {
    const SetupSettings s = Parse(c.text);
    EXPECT_EQ(s.setup_mode, c.mode) << c.name;
    EXPECT_EQ(s.area_id, c.area) << c.name;
  }
}

TEST(SetupConfig, TrailByteIsNeverASeparatorOrQuote) {
  // 0x81 0x7C and 0x81 0x22 are whole double-byte characters whose second
  // byte has the value of "|" and of a quotation mark.
  const std::string text = "[config]\nareaid=\x81|x\x81\"y\nsetupmode=2";
  const SetupSettings s = Parse(text);
  EXPECT_EQ(s.area_id, "\x81|x\x81\"y");
  EXPECT_EQ(s.setup_mode, "2");
}

TEST(SetupConfig, ReadsOnlyTheFirst1023Bytes) {
  std::string text = "[config]\nsetupmode=2\n";
  // Padding with spaces to 1023 bytes puts the whole areaid line past the limit, while the earlier
  // setupmode line is still read.
  text.resize(1023, ' ');
  const SetupSettings cut = Parse(text + "\nareaid=99\n");
  EXPECT_EQ(cut.setup_mode, "2");
  EXPECT_EQ(cut.area_id, "");
}

TEST(SetupConfig, SplitsLinesDroppingEmptyOnes) {
  EXPECT_EQ(SplitConfigLines("||a\r\n\r\nb|"), (std::vector<std::string>{"a", "b"}));
  // A quote that is never closed protects everything after it, so the bar doesn't split.
  EXPECT_EQ(SplitConfigLines("x'unclosed|still"), (std::vector<std::string>{"x'unclosed|still"}));
}

// The id is what lies between the file name's first underscore and .exe, cut to ten characters. It
// is empty if that underscore opens the name or the extension is absent; underscores in folder
// names don't count.
TEST(AreaIdFromFileName, FollowsTheFileNameRule) {
  const struct {
    const char* path;
    const char* area;
  } cases[] = {
      {"C:\\dl\\setup_160.exe", "160"},
      {"C:\\dl\\setup_160(1).exe", "160(1)"},
      {"C:\\dl\\setup_12345678901234.exe", "1234567890"},
      {"C:\\dl\\a_b_c.exe", "b_c"},
      {"C:\\dl\\SETUP_160.EXE", "160"},
      {"C:\\dl\\_160.exe", ""},
      {"C:\\dl\\setup.exe", ""},
      {"C:\\dl\\setup_.exe", ""},
      {"C:\\dl\\setup_160", ""},
      {"C:\\d_x\\setup.exe", ""},
      {"setup_5.exe", "5"},
      {".exe", ""},
      {"C:\\dl\\\x81\\_7.exe", "7"},  // 0x81 0x5C is one character, not a delimiter
  };
  for (const auto& c : cases) EXPECT_EQ(AreaIdFromFileName(c.path), c.area) << c.path;
}

}  // namespace
}  // namespace zandor
