// Link paths (UTF-8): the working folder is cut at the last backslash, also
// after characters whose UTF-8 bytes a code page 936 reading would pair up.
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
      // 한 is ED 95 9C: read as code page 936 its last byte would swallow the
      // backslash after it.
      {"C:\\users\\Søren_한\\zandor.exe", "C:\\users\\Søren_한\\"},
      {"D:\\한\\游戏 Zandor\\z.exe", "D:\\한\\游戏 Zandor\\"},
      {"游戏\\zandor.exe", "游戏\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(WorkingFolderOf(c.target), c.expected) << c.target;
}

}  // namespace
}  // namespace zandor
