// Link paths: the working folder is cut at the last real backslash, never at a
// trail byte of a double-byte character.
#include <gtest/gtest.h>

#include "core/shortcut_paths.h"

namespace zandor {
namespace {

TEST(ShortcutPaths, WorkingFolderIsTheTargetsFolderWithItsBackslash) {
  const struct {
    const char* target;
    const char* expected;
  } cases[] = {
      {"C:\\Games\\Zandor\\zandor.exe", "C:\\Games\\Zandor\\"},
      // Over an installed copy the folder already ends with a backslash.
      {"C:\\Games\\Zandor\\\\zandor.exe", "C:\\Games\\Zandor\\\\"},
      // "\x95\x5C" is one character whose second byte has the value of "\".
      {"D:\\\x95\x5C\\zandor.exe", "D:\\\x95\x5C\\"},
      {"D:\\A\\\x95\x5Cz.exe", "D:\\A\\"},
      {"\xD3\xCE\xCF\xB7\\zandor.exe", "\xD3\xCE\xCF\xB7\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(WorkingFolderOf(c.target), c.expected) << c.target;
}

}  // namespace
}  // namespace zandor
