// Folder creation over code page 936 paths against Wine's real file system.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "win/files.h"

namespace zandor {
namespace {

TEST(ForceDirectories, MakesEveryMissingParentOrLeavesNoneOfThemBehind) {
  test::TempFolder temp;
  const std::string kept = temp.path() + "\\kept";
  ASSERT_TRUE(win::ForceDirectories(kept + "\\a\\b"));
  EXPECT_TRUE(win::DirectoryExists(kept + "\\a\\b"));

  // A name longer than any file system takes: the parents made on the way
  // are removed again, the folders that were there stay.
  const std::string too_long(300, 'x');
  EXPECT_FALSE(win::ForceDirectories(kept + "\\new\\\xD0\xC2\xBD\xA8\\" + too_long));  // "新建"
  EXPECT_TRUE(win::DirectoryExists(kept + "\\a\\b"));
  EXPECT_FALSE(win::DirectoryExists(kept + "\\new"));
}

}  // namespace
}  // namespace zandor
