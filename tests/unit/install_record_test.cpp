// Install.log written and read back: which lines the uninstaller may follow
// into the install folder, and the folder tests it relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/install_record.h"
#include "core/temporary_name.h"
#include "core/texts.h"
#include "core/windows_name.h"

namespace zandor {
namespace {

TEST(InstallRecord, ClassifiesEachLine) {
  // A folder named by one double-byte character whose trail byte is "\":
  // that byte separates nothing.
  const std::string trail_5c = "\xC2\x5C\\x.dat";
  // The text mixes CRLF, a lone LF and a lone CR as line ends, has one blank line, and leaves its
  // last line unterminated.
  const std::string text = std::string("zandor.exe\r\n") + "download/x/a.dat\n" + "\r\n" + "..\\evil.dll\r" +
                           "a\\..\\..\\evil.dll\r\n" + "C:\\Windows\\evil.dll\r\n" + "\\Windows\\evil.dll\r\n" +
                           "C:evil.dll\r\n" + "a\\... \\evil.dll\r\n" + "NUL\r\n" + "file.txt:stream\r\n" +
                           "D:\\Games\\zandor\\held.dll" + texts::kOverwriteFailedSuffix + "\r\n" + trail_5c;
  const std::vector<RecordLine> lines = ReadInstallRecord(text);
  // The blank line yields no entry. Accepted paths come back with "/" turned into "\", while
  // refused ones keep their text. The held.dll line has a drive path, yet its suffix makes it a
  // failure record instead of an outside path, and the suffix stays in the path.
  const std::vector<std::pair<RecordLineKind, std::string>> expected = {
      {RecordLineKind::kFile, "zandor.exe"},
      {RecordLineKind::kFile, "download\\x\\a.dat"},
      {RecordLineKind::kOutside, "..\\evil.dll"},
      {RecordLineKind::kOutside, "a\\..\\..\\evil.dll"},
      {RecordLineKind::kOutside, "C:\\Windows\\evil.dll"},
      {RecordLineKind::kOutside, "\\Windows\\evil.dll"},
      {RecordLineKind::kOutside, "C:evil.dll"},
      {RecordLineKind::kOutside, "a\\... \\evil.dll"},
      {RecordLineKind::kOutside, "NUL"},
      {RecordLineKind::kOutside, "file.txt:stream"},
      {RecordLineKind::kFailureRecord, std::string("D:\\Games\\zandor\\held.dll") + texts::kOverwriteFailedSuffix},
      {RecordLineKind::kFile, trail_5c},
  };
  // A fatal check, because the loop indexes both lists by the same position.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].kind, expected[i].first) << i << ": " << lines[i].path;
    EXPECT_EQ(lines[i].path, expected[i].second) << i;
  }
  // The first 0x5C is the second half of a character and the next one the separator, so the
  // folder's name is both bytes.
  EXPECT_EQ(FoldersOnTheWay(trail_5c), std::vector<std::string>{"\xC2\x5C"});
  EXPECT_EQ(FoldersOnTheWay("a\\b\\c.txt"), (std::vector<std::string>{"a", "a\\b"}));
  EXPECT_TRUE(FoldersOnTheWay("c.txt").empty());
}

TEST(InstallRecord, FolderTests) {
  // A plain prefix match would wrongly accept zandor2 and zandor.exe: the match has to end at a
  // separator with something after it. Letter case and a trailing separator on the folder make no
  // difference, the folder is not below itself, and an empty folder contains nothing.
  const struct {
    const char* path;
    const char* folder;
    bool below;
  } cases[] = {
      {"C:\\Games\\zandor\\zandor.exe", "C:\\Games\\zandor", true},
      {"c:\\games\\ZANDOR\\x\\y.dll", "C:\\Games\\zandor\\", true},
      {"C:\\Games\\zandor", "C:\\Games\\zandor", false},
      {"C:\\Games\\zandor\\", "C:\\Games\\zandor", false},
      {"C:\\Games\\zandor2\\zandor.exe", "C:\\Games\\zandor", false},
      {"C:\\Games\\zandor.exe", "C:\\Games\\zandor", false},
      {"C:\\x.exe", "C:\\", true},
      {"D:\\Games\\zandor\\a", "C:\\Games\\zandor", false},
      {"C:\\Games\\zandor\\a", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::IsBelowFolder(c.path, c.folder), c.below) << c.path << " in " << c.folder;
  EXPECT_EQ(utf8::WithoutTrailingSeparators("C:\\Games\\zandor\\\\/"), "C:\\Games\\zandor");
  // A drive root keeps its separator, since "C:" alone means the current folder on that drive.
  EXPECT_EQ(utf8::WithoutTrailingSeparators("C:\\"), "C:\\");
}

// The mark names the install folder's entries as Install.log does, never the
// per-user ones, and reads back as file lines.
TEST(InstallRecord, TheIncompleteMarkListsTheInstallFoldersEntries) {
  const std::vector<ListEntry> entries = {{"zandor.exe", "D:\\pack", 3, "", ""},
                                          {"config.ini", kAppDataSource, 2, "", ""},
                                          {"data\\\xD3\xCE\xCF\xB7.dat", "D:\\pack", 1, "", ""},
                                          {"Data\\b.dat", "AppData", 1, "", ""}};
  const std::string text = IncompleteMarkText(entries);
  EXPECT_EQ(text, "zandor.exe\r\ndata\\\xD3\xCE\xCF\xB7.dat\r\nData\\b.dat\r\n");
  const std::vector<RecordLine> lines = ReadIncompleteMark(text + "..\\outside.txt\r\n");
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i].kind, RecordLineKind::kFile) << i;
  EXPECT_EQ(lines[3].kind, RecordLineKind::kOutside);
  EXPECT_TRUE(IncompleteMarkText({}).empty());
}

// The pattern the install writes its temporaries under and every later run
// and the uninstaller remove: exactly that, so a player's own "~zd" file stays.
TEST(TemporaryName, IsThePatternTheInstallWritesAndNothingElse) {
  const struct {
    const wchar_t* name;
    bool temporary;
  } cases[] = {{L"~zd1f-0.tmp", true},     {L"~zd1f-5a0c-3.tmp", true}, {L"~zd14-0.tmp", true},
               {L"~ZD2A-3.TMP", false},    {L"~zd.tmp", false},         {L"~zdnotes.tmp", false},
               {L"~zd1-2-3-4.tmp", false}, {L"~zd-notes.txt", false},   {L"zd1-0.tmp", false},
               {L"a~zd1-0.tmp", false},    {L"~zd1-0.tmp.bak", false},  {L"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsTemporaryName(c.name), c.temporary);
  EXPECT_TRUE(IsTemporaryName(TemporaryNameOf(TemporaryPrefixOf(0x14, 0x1234abcd), 7)));
}

TEST(InstallRecord, WrittenInPiecesAndReadBackLineForLine) {
  // Enough lines for several pieces: the text is whole and in order across
  // them, and no piece holds the whole list.
  std::vector<std::string> pieces;
  InstallRecordWriter record([&pieces](std::string_view piece) {
    pieces.emplace_back(piece);
    return true;
  });
  std::vector<std::string> files;
  for (int i = 0; i < 5000; ++i) files.push_back("data\\\xC2\x5C" + std::to_string(i) + "\\file.dat");
  for (const std::string& file : files) ASSERT_TRUE(record.AddFile(file));
  ASSERT_TRUE(record.AddFailure("D:\\Games\\zandor\\held.dll"));
  ASSERT_TRUE(record.Finish());
  ASSERT_GT(pieces.size(), 1u);
  std::string text;
  for (const std::string& piece : pieces) {
    EXPECT_LE(piece.size(), 64u * 1024);
    text += piece;
  }
  const std::vector<RecordLine> lines = ReadInstallRecord(text);
  ASSERT_EQ(lines.size(), files.size() + 1);
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(lines[i].kind, RecordLineKind::kFile);
    EXPECT_EQ(lines[i].path, files[i]);
  }
  EXPECT_EQ(lines.back().kind, RecordLineKind::kFailureRecord);
  EXPECT_EQ(lines.back().path, std::string("D:\\Games\\zandor\\held.dll") + texts::kOverwriteFailedSuffix);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(InstallRecord, AWriteThatFailsFailsTheRestOfTheRecord) {
  int writes = 0;
  InstallRecordWriter record([&writes](std::string_view) {
    ++writes;
    return false;
  });
  const std::string line(40 * 1024, 'a');
  EXPECT_TRUE(record.AddFile(line));
  EXPECT_FALSE(record.AddFile(line)) << "the piece that did not go out";
  EXPECT_FALSE(record.AddFile("b"));
  EXPECT_FALSE(record.Finish());
  EXPECT_EQ(writes, 1) << "nothing more is written once a write failed";

  // A short record goes out only at its end.
  std::string text;
  InstallRecordWriter short_record([&text](std::string_view piece) {
    text += piece;
    return true;
  });
  ASSERT_TRUE(short_record.AddFile("zandor.exe"));
  EXPECT_EQ(text, "");
  ASSERT_TRUE(short_record.Finish());
  EXPECT_EQ(text, "zandor.exe\r\n");
}

// Install.sum read back by the Windows key of each path, with a trail byte of
// "|" in a name; what does not read, or is listed twice, is not vouched for.
TEST(InstallRecord, TheSumsReadBackByNameAndWhatIsUnclearIsLeftOut) {
  const std::string md5 = "0123456789abcdef0123456789abcdef";
  const InstallSum sum{md5, 70000, 130000000000000000ull};
  const std::string odd = "data\\\x81|b.pak";  // a double-byte character whose trail byte is "|"
  std::string text = std::string(kInstallSumsHeader) + "\r\n";
  for (const std::string& path : {std::string("Zandor.exe"), odd, std::string("twice.dll"), std::string("TWICE.dll")})
    text += InstallSumLine(path, sum) + "\r\n";
  text += "0123|1|2|short digest.dll\r\n";
  text += md5 + "|x|2|not a size.dll\r\n";
  text += md5 + "|1|2|\r\n";
  text += md5 + "|1|2\r\n";
  const auto sums = ReadInstallSums(text);
  ASSERT_EQ(sums.size(), 2u);
  const auto found = sums.find(WindowsNameKey("zandor.EXE"));
  ASSERT_NE(found, sums.end());
  EXPECT_EQ(found->second.digest, md5);
  EXPECT_EQ(found->second.size, 70000u);
  EXPECT_EQ(found->second.write_time, 130000000000000000ull);
  EXPECT_EQ(sums.count(WindowsNameKey(odd)), 1u);
  EXPECT_EQ(sums.count(WindowsNameKey("twice.dll")), 0u);
  EXPECT_TRUE(ReadInstallSums(text.substr(text.find('\n') + 1)).empty()) << "no header, nothing vouched for";
  EXPECT_TRUE(ReadInstallSums("zandor-install-sums 2\r\n" + InstallSumLine("a", sum)).empty());
}

}  // namespace
}  // namespace zandor
