// Version texts of real files, read through the version resource.
#include <gtest/gtest.h>

#include "test_support.h"
#include "win/file_version.h"

namespace zandor {
namespace {

TEST(FileVersionText, ReadsTheFileVersionOfARealProgram) {
  EXPECT_EQ(win::FileVersionText(test::DemoProgram("zdtip.exe")), test::kInstallerVersion);
  EXPECT_EQ(win::ReadVersionTextOf(test::DemoProgram("zdtip.exe")), test::kInstallerVersion);
}

// The two functions differ only for a path that is not a file: "0" from one, an empty text from
// the other. A file without a version resource gives four zeros from both.
TEST(FileVersionText, MissingFileIsZeroAndUnversionedFileIsAllZeros) {
  test::TempFolder folder;
  EXPECT_EQ(win::FileVersionText(folder.path() + "\\nothing.exe"), "0");
  EXPECT_EQ(win::ReadVersionTextOf(folder.path() + "\\nothing.exe"), "");
  EXPECT_EQ(win::FileVersionText(folder.path()), "0") << "a folder is not a file";
  const std::string plain = folder.Write("plain.exe", "not a program");
  EXPECT_EQ(win::FileVersionText(plain), "0.0.0.0");
  EXPECT_EQ(win::ReadVersionTextOf(plain), "0.0.0.0");
}

TEST(FileVersionText, TakesTheFileVersionNotTheProductVersion) {
  test::TempFolder folder;
  // The version is changed in a copy, so the program other tests read keeps its own.
  const std::string exe = folder.Copy(test::DemoProgram("zdtip.exe"), "zdtip.exe");
  test::SetFileVersion(exe, "1.2.3.4", "9.9.9.9");
  EXPECT_EQ(win::FileVersionText(exe), "1.2.3.4");
  // 65535 is the largest value a 16-bit part can hold. Parts are stored in pairs, 65535.0 as
  // 0xFFFF0000, so a signed reading would show here.
  test::SetFileVersion(exe, "65535.0.65535.7", "1.0.0.0");
  EXPECT_EQ(win::FileVersionText(exe), "65535.0.65535.7");
}

}  // namespace
}  // namespace zandor
