// The validated custom start's folder rule over the typed text (UTF-8).
#include "core/install_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NormalizeInstallFolder, LowerCasesTrimsAndAppendsTheProductFolder) {
  const struct {
    std::string typed;
    std::string expected;
  } cases[] = {
      {"D:\\Games\\", "d:\\games\\zandor"},
      {"d:\\games\\zandor\\", "d:\\games\\zandor"},
      {"D:\\", "d:\\zandor"},
      {"E:\\myzandor", "e:\\myzandor"},  // only the last six letters count
      {"C:\\Program Files\\ZANDOR", "c:\\program files\\zandor"},
      {"D:\\Games\\\\", "d:\\games\\\\zandor"},  // one backslash only is removed
      {"", ""},
      {"D:\\游戏", "d:\\游戏\\zandor"},
      // Only ASCII letters fold; every other character stays as typed.
      {"E:\\ÀÉ Søren\\", "e:\\ÀÉ søren\\zandor"},
      // The last byte of 한 (ED 95 9C) is no lead byte: the backslash and the
      // letters after it are found.
      {"D:\\Søren_한\\", "d:\\søren_한\\zandor"},
      {"D:\\한zandor", "d:\\한zandor"},
      {"D:\\한Games", "d:\\한games\\zandor"},
      {"D:\\\U0001F3AE Zandor", "d:\\\U0001F3AE zandor"},  // a character outside the BMP
  };
  for (const auto& c : cases) EXPECT_EQ(zandor::NormalizeInstallFolder(c.typed), c.expected) << c.typed;
}

}  // namespace
