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

TEST(IsUsableInstallFolder, TakesOnlyAbsoluteFoldersWithADriveWhoseNamesWindowsKeeps) {
  const std::string long_name(255, 'a');
  const struct {
    std::string folder;
    bool usable;
  } cases[] = {
      {"d:\\games\\zandor", true},
      {"c:\\program files\\zandor", true},
      {"D:\\Games\\zandor", true},
      {"d:\\zandor", true},
      {"d:\\" + long_name + "\\zandor", true},
      {"d:\\.games\\zandor", true},  // a leading dot is kept by Windows
      // "d:\游戏\zandor" and a name whose trail byte is a backslash (癨, B0 5C)
      // or a bar (陓, EA 7C).
      {"d:\\\xD3\xCE\xCF\xB7\\zandor", true},
      {"d:\\\xB0\\\\zandor", true},
      {"d:\\\xEA|\\zandor", true},
      // Relative or without a drive: the folder would depend on the working
      // folder or its drive.
      {"games\\zandor", false},
      {"\\games\\zandor", false},
      {"d:games\\zandor", false},
      {"\\\\server\\share\\zandor", false},
      {"1:\\zandor", false},
      {"d:\\", false},
      {"", false},
      // Names Windows would change or refuse.
      {"d:\\games \\zandor", false},
      {"d:\\games.\\zandor", false},
      {"d:\\games\\..\\zandor", false},
      {"d:\\games\\\\zandor", false},
      {"d:\\ga:mes\\zandor", false},
      {"d:\\ga*mes\\zandor", false},
      {"d:/games\\zandor", false},
      {"d:\\ga\tmes\\zandor", false},
      {"d:\\con\\zandor", false},
      {"d:\\lpt1.dir\\zandor", false},
      {"d:\\" + long_name + "a\\zandor", false},
  };
  for (const auto& c : cases) EXPECT_EQ(zandor::IsUsableInstallFolder(c.folder), c.usable) << c.folder;
}

}  // namespace
