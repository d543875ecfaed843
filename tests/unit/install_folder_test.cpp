// The validated custom start's folder rule over code page 936 bytes.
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
      // "D:\游戏" (two double-byte characters) keeps its bytes.
      {"D:\\\xD3\xCE\xCF\xB7", "d:\\\xD3\xCE\xCF\xB7\\zandor"},
      // 癨 is B0 5C: its trail byte is not a backslash to remove.
      {"D:\\\xB0\\", "d:\\\xB0\\\\zandor"},
      // Trail bytes in the letter range stay as they are: 萑 is DD 41, 晍 is 95 7A.
      {"D:\\\xDD\x41", "d:\\\xDD\x41\\zandor"},
      // "zandor" whose z is the trail of 晍 does not end the text in "zandor".
      {"D:\\\x95zandor", "d:\\\x95zandor\\zandor"},
  };
  for (const auto& c : cases) EXPECT_EQ(zandor::NormalizeInstallFolder(c.typed), c.expected) << c.typed;
}

}  // namespace
