// INI text as the profile functions read it, and updates that keep every byte
// they do not change.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/ini_text.h"

namespace zandor {
namespace {

TEST(IniText, ReadsValuesTheWayTheProfileFunctionsDo) {
  const char text[] =
      "TempUserName=outside any section\r\n"
      "[userconfig]\r\n"
      "  TEMPUSERNAME =  abc123  \r\n"
      "Quoted=\"a b\"\r\n"
      "Half=\"a b\r\n"
      "NoValue\r\n"
      "[Area]\n"
      "AreaID=160\n"
      "up=0\n"
      "[Area]\n"
      "AreaID=999\n"
      "[\xB0\x5D]\n"  // a double-byte name whose trail byte is ']'
      "k=v";
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"UserConfig", "TempUserName", "abc123"},
      {"UserConfig", "Quoted", "a b"},
      {"UserConfig", "Half", "\"a b"},
      {"UserConfig", "NoValue", ""},
      {"UserConfig", "AreaID", ""},
      {"Area", "AreaID", "160"},  // the first of two equal sections
      {"area", "UP", "0"},
      {"Missing", "up", ""},
      {"\xB0\x5D", "k", "v"},
  };
  for (const auto& c : cases) EXPECT_EQ(IniReadValue(text, c.section, c.key), c.value) << c.section << "/" << c.key;
  EXPECT_EQ(IniReadValue("", "Area", "AreaID"), "");
}

TEST(IniText, WritesOnlyWhatChanges) {
  const struct {
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      {"", "UserConfig", "TempUserName", "abc", "[UserConfig]\r\nTempUserName=abc\r\n"},
      {"[UserConfig]\r\nTempUserName=abc\r\n", "Area", "AreaID", "160",
       "[UserConfig]\r\nTempUserName=abc\r\n[Area]\r\nAreaID=160\r\n"},
      {"[Area]\r\nAreaID=160\r\n", "Area", "up", "0", "[Area]\r\nAreaID=160\r\nup=0\r\n"},
      {"[Area]\r\nAreaID=160", "Area", "up", "0", "[Area]\r\nAreaID=160\r\nup=0\r\n"},
      {"[Area]\r\nAreaID=160", "Other", "k", "v", "[Area]\r\nAreaID=160\r\n[Other]\r\nk=v\r\n"},
      {"[area]\nareaid = 1 \nup=1\n", "Area", "AreaID", "160", "[area]\nAreaID=160\nup=1\n"},
      // a new key goes before the blank lines that close the section
      {"[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "z", "3", "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"[A]\r\n[B]\r\n", "A", "z", "3", "[A]\r\nz=3\r\n[B]\r\n"},
      // double-byte text elsewhere is left exactly as it was
      {"; \xD7\xA2\xCA\xCD\r\n[Area]\r\nName=\xC7\xFE\xB5\xC0\r\n", "Area", "up", "0",
       "; \xD7\xA2\xCA\xCD\r\n[Area]\r\nName=\xC7\xFE\xB5\xC0\r\nup=0\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IniWriteValue(c.before, c.section, c.key, c.value), c.after) << c.before << " + " << c.key;
}

TEST(IniText, RefusesLineBreaksThatWouldAddEntries) {
  EXPECT_THROW(IniWriteValue("", "Area", "AreaID", "160\r\n[UserConfig]"), std::invalid_argument);
  EXPECT_THROW(IniWriteValue("", "Area", "Area\nID", "1"), std::invalid_argument);
  EXPECT_THROW(IniWriteValue("", "A]\n[B", "k", "1"), std::invalid_argument);
}

}  // namespace
}  // namespace zandor
