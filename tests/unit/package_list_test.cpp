// The file list: how lines and fields are split, which lines are refused,
// and which relative paths stay inside their folder.
#include "core/package_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/package_error.h"

namespace zandor {
namespace {

using Lines = std::vector<std::string>;

// Rows are compared as whole vectors, so a lost or extra empty line fails as surely as a wrong
// split. CR LF is one break but LF CR is two, with an empty line between them. A break at the very
// end opens no further line.
TEST(PackageList, SplitsLinesAtEveryKindOfBreak) {
  const struct {
    const char* name;
    // A std::string rather than a C string, because the NUL row needs a zero byte inside it. Its
    // length of 8 counts the zero and the three characters after it; without the count the text
    // would already end at the zero.
    std::string list;
    Lines lines;
  } cases[] = {
      {"CR LF after every line", "a|s|1|2\r\nb|s|0|2\r\n", {"a|s|1|2", "b|s|0|2"}},
      {"last line without a break", "a\r\nb", {"a", "b"}},
      {"lone CR and lone LF", "a\rb\nc", {"a", "b", "c"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"an empty line stays", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"NUL ends the text", std::string("a\r\nb\0c\r\n", 8), {"a", "b"}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitListLines(c.list), c.lines) << c.name;
}

// Runs of bars act as one separator, so "a.dll||12|5" gives three fields and "12" moves up to
// where the source would stand. The splitter does not ask for four fields; ParseFileList judges
// the count.
TEST(PackageList, SplitsFieldsLikeTheInstallerAlwaysHas) {
  const struct {
    const char* name;
    std::string line;
    Lines fields;
  } cases[] = {
      {"four fields", "download\\a.dll|D:\\pack|12|1156735547", {"download\\a.dll", "D:\\pack", "12", "1156735547"}},
      {"doubled bar drops the empty field", "a.dll||12|5", {"a.dll", "12", "5"}},
      {"leading bar gives no field", "|a|b|1|2", {"a", "b", "1", "2"}},
      {"only the first four fields", "a|b|1|2|extra|more", {"a", "b", "1", "2"}},
      {"quotes keep a bar and stay", "'x|y'|b|1|2", {"'x|y'", "b", "1", "2"}},
      {"a quote is closed by its own mark only", "\"x'|y\"|b|1", {"\"x'|y\"", "b", "1"}},
      // 0x81 0x7C: a double-byte character whose trail byte has the value of "|".
      {"trail byte is no separator", "\x81|name|s|1|2", {"\x81|name", "s", "1", "2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitListFields(c.line), c.fields) << c.name;
}

TEST(PackageList, ParsesEntriesAndKeepsAMissingTimeForTheWrite) {
  // 3 + 0 + 2 bytes make the 5 passed as the blob's size; another total would be refused. The
  // third line has three fields, which is enough: its time stays empty here instead of failing the
  // parse.
  const std::vector<ListEntry> entries = ParseFileList("a.exe|src|3|100\r\ndownload\\b|appdata|0|7\r\nc|src|2\r\n", 5);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].path, "a.exe");
  EXPECT_EQ(entries[0].size, 3u);
  EXPECT_EQ(entries[0].time, "100");
  EXPECT_EQ(entries[1].path, "download\\b");
  EXPECT_EQ(entries[1].source, "appdata");
  EXPECT_EQ(entries[1].size, 0u);
  EXPECT_EQ(entries[2].time, "");
}

// The fifth field names the file's MD5 only in its one form; anything else
// there is passed over as it always was.
TEST(PackageList, ReadsTheDigestOfAFifthFieldInItsOneForm) {
  const std::string md5 = "0123456789abcdef0123456789abcdef";
  const struct {
    std::string fifth;
    std::string digest;
  } cases[] = {
      {"md5:" + md5, md5},
      {"|md5:" + md5 + "|more", md5},
      {"md5:0123456789ABCDEF0123456789ABCDEF", ""},
      {"md5:" + md5.substr(1), ""},
      {"sha:" + md5, ""},
      {md5, ""},
  };
  for (const auto& c : cases) {
    const std::vector<ListEntry> entries = ParseFileList("a.exe|src|3|100|" + c.fifth + "\r\n", 3);
    ASSERT_EQ(entries.size(), 1u) << c.fifth;
    EXPECT_EQ(entries[0].time, "100") << c.fifth;
    EXPECT_EQ(entries[0].digest, c.digest) << c.fifth;
  }
}

TEST(PackageList, RefusesListsThatDoNotDescribeTheBlob) {
  const struct {
    const char* name;
    std::string list;
    std::uint64_t inflated_size;
    const char* message_part;
  } cases[] = {
      {"two fields", "a|src\r\n", 0, "line 1"},
      {"an empty line", "a|s|1|2\r\n\r\n", 1, "line 2"},
      {"letters in the size", "a|s|1|2\r\nb|s|12x|2\r\n", 13, "\"12x\""},
      {"negative size", "a|s|-1|2\r\n", 0, "\"-1\""},
      {"size past 32 bits", "a|s|4294967296|2\r\n", 0, "\"4294967296\""},
      {"sizes short of the blob", "a|s|1|2\r\n", 2, "add up to 1"},
      {"sizes past the blob", "a|s|3|2\r\n", 2, "add up to 3"},
      {"a name ending in a dot", "name|s|0|2\r\nname.|s|0|2\r\n", 0, "line 2"},
      {"a folder ending in a space", "dir \\a|s|0|2\r\n", 0, "ends in a dot or a space"},
  };
  for (const auto& c : cases) {
    try {
      ParseFileList(c.list, c.inflated_size);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const PackageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// Two lines for one file: same base folder, letters folded as Windows folds
// them, "/" as "\".
// The line reported is the first that repeats an earlier one.
TEST(PackageList, FindsTheFirstLineThatNamesAnEarlierLinesFile) {
  const auto list = [](std::initializer_list<std::pair<const char*, const char*>> lines) {
    std::vector<ListEntry> entries;
    for (const auto& [path, source] : lines) entries.push_back(ListEntry{path, source, 0, "", ""});
    return entries;
  };
  const struct {
    const char* name;
    std::vector<ListEntry> entries;
    std::optional<std::size_t> repeated;
  } cases[] = {
      {"all different", list({{"a", "s"}, {"b", "s"}, {"d\\a", "s"}}), std::nullopt},
      {"letter case and slash", list({{"x", "s"}, {"D\\A.txt", "s"}, {"d/a.TXT", "t"}}), 2},
      {"the same path in both folders", list({{"a", "s"}, {"a", "appdata"}}), std::nullopt},
      {"appdata twice", list({{"a", "appdata"}, {"A", "appdata"}}), 1},
      {"Cyrillic letter case (\xD0\x94, \xD0\xB4)", list({{"\xA7\xA5.txt", "s"}, {"\xA7\xD5.txt", "s"}}), 1},
      {"the earlier of two repeats", list({{"a", "s"}, {"b", "s"}, {"B", "s"}, {"A", "s"}}), 2},
      {"crossed repeats", list({{"a", "s"}, {"b", "s"}, {"A", "s"}, {"B", "s"}}), 2},
      {"three of one", list({{"a", "s"}, {"c", "s"}, {"a", "s"}, {"a", "s"}}), 2},
      {"none", {}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstRepeatedEntry(c.entries), c.repeated) << c.name;
  // Many lines: the one repeat at the end is found among them.
  std::vector<ListEntry> many;
  for (int i = 0; i < 20000; ++i) many.push_back(ListEntry{"f\\" + std::to_string(i), "s", 0, "", ""});
  EXPECT_EQ(FirstRepeatedEntry(many), std::nullopt);
  many.push_back(ListEntry{"F/123", "s", 0, "", ""});
  EXPECT_EQ(FirstRepeatedEntry(many), 20000u);
}

TEST(PackageList, ReadsSizeAndTimeNumbers) {
  EXPECT_EQ(ParseSizeField("0"), 0u);
  EXPECT_EQ(ParseSizeField("4294967295"), 4294967295u);
  EXPECT_EQ(ParseSizeField(""), std::nullopt);
  EXPECT_EQ(ParseSizeField(" 1"), std::nullopt);
  EXPECT_EQ(ParseTimeField("1156735547"), 1156735547u);
  // A time may carry a sign and must fit a signed 32-bit number, but comes back as the unsigned
  // value with the same bits. That is why 2147483648 is refused below, though a size may go up to
  // 4294967295.
  EXPECT_EQ(ParseTimeField("-1"), 0xFFFFFFFFu);
  EXPECT_EQ(ParseTimeField("+2147483647"), 2147483647u);
  EXPECT_EQ(ParseTimeField("-2147483648"), 0x80000000u);
  EXPECT_EQ(ParseTimeField("2147483648"), std::nullopt);
  EXPECT_EQ(ParseTimeField("12:00"), std::nullopt);
  EXPECT_EQ(ParseTimeField("-"), std::nullopt);
  EXPECT_EQ(ParseTimeField(""), std::nullopt);
}

// A path is not excused by where it ends up: "a\.." would lead to the folder itself and is still
// refused. Parts such as "..." and ".. " fail too, since Windows drops dots and spaces at the end
// of a name. Dots beside other characters, as in "..b" and "c..", are fine.
TEST(PackageList, SafeRelativePathsStayBelowTheirFolder) {
  const struct {
    std::string path;
    bool safe;
  } cases[] = {
      {"zandor.exe", true},
      {"download\\engine.dll", true},
      {"a\\.\\b", true},
      {"a\\..b\\c..", true},
      {"\xB1\xED\\x", true},  // a double-byte folder name
      {"\x95\\..\\x", true},  // 0x95 0x5C is one character: no ".." part follows a separator
      {"", false},
      {"\\abs.txt", false},
      {"/abs.txt", false},
      {"C:\\windows\\x.dll", false},
      {"C:relative", false},
      {"\\\\server\\share\\x", false},
      {"file.txt:stream", false},
      {"..\\up.txt", false},
      {"a\\..\\..\\up.txt", false},
      {"a/../../up.txt", false},
      {"a\\...\\up.txt", false},
      {"a\\.. \\up.txt", false},
      {"a\\..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeRelativePath(c.path), c.safe) << c.path;
}

// A part counts as a device by what stands before its first dot, less the spaces at its end:
// "Con.tar.gz" and "con .txt" both come down to "con". A space in front makes another name, and a
// port takes one digit from 1 to 9, so "com0" and "com10" are plain files.
TEST(PackageList, DeviceNamesInAnyPartAnyCaseWithOrWithoutExtension) {
  const struct {
    std::string path;
    bool device;
  } cases[] = {
      {"aux.txt", true},
      {"lpt1.log", true},
      {"nul", true},
      {"COM1", true},
      {"prn", true},
      {"Con.tar.gz", true},
      {"cOm9.dll", true},
      {"con .txt", true},
      {"nul.", true},
      {"download\\aux\\engine.dll", true},
      {"download/LPT3/x", true},
      {"a\\b\\com5", true},
      {"console.txt", false},
      {"com10", false},
      {"com0", false},
      {"lpt", false},
      {"xnul", false},
      {" nul", false},
      {"auxiliary\\a.dll", false},
      {"download\\engine.dll", false},
      {"\x95\\\\aux", true},  // 0x95 0x5C is one character, then a separator before "aux"
      {"\x95\\aux", false},   // no separator: the trail byte 0x5C belongs to its character
  };
  for (const auto& c : cases) EXPECT_EQ(NamesDevice(c.path), c.device) << c.path;
}

}  // namespace
}  // namespace zandor
