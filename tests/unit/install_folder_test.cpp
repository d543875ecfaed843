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

// Each refused folder with the reason the player is told: the first fault
// from the left.
TEST(InstallFolderRefusal, TakesOnlyAbsoluteFoldersWithADriveWhoseNamesWindowsKeepsAndSaysWhy) {
  using enum zandor::FolderRefusal;
  const std::string long_name(255, 'a');
  std::string long_korean;
  for (int i = 0; i < 255; ++i) long_korean += "\xED\x95\x9C";
  const struct {
    std::string folder;
    zandor::FolderRefusal refusal;
  } cases[] = {
      {"d:\\games\\zandor", kNone},
      {"c:\\program files\\zandor", kNone},
      {"D:\\Games\\zandor", kNone},
      {"d:\\zandor", kNone},
      {"d:\\" + long_name + "\\zandor", kNone},
      {"d:\\.games\\zandor", kNone},  // a leading dot is kept by Windows
      // "d:\游戏\zandor", a folder for a user named Søren_한, and 255
      // characters of 한 (three bytes each) in one name.
      {"d:\\\xE6\xB8\xB8\xE6\x88\x8F\\zandor", kNone},
      {"d:\\S\xC3\xB8ren_\xED\x95\x9C\\zandor", kNone},
      {"d:\\" + long_korean + "\\zandor", kNone},
      // Relative or without a drive: the folder would depend on the working
      // folder or its drive.
      {"games\\zandor", kNoDrive},
      {"\\games\\zandor", kNoDrive},
      {"d:games\\zandor", kNoDrive},
      {"\\\\server\\share\\zandor", kNetworkPath},
      {"1:\\zandor", kNoDrive},
      {"d:\\", kRootOnly},
      {"", kEmpty},
      // Names Windows would change or refuse.
      {"d:\\games \\zandor", kTrailingDotOrSpace},
      {"d:\\games.\\zandor", kTrailingDotOrSpace},
      {"d:\\games\\..\\zandor", kTrailingDotOrSpace},
      {"d:\\games\\\\zandor", kEmptyName},
      {"d:\\ga:mes\\zandor", kForbiddenCharacter},
      {"d:\\ga*mes\\zandor", kForbiddenCharacter},
      {"d:/games\\zandor", kNoDrive},
      {"d:\\ga\tmes\\zandor", kForbiddenCharacter},
      {"d:\\con\\zandor", kDeviceName},
      {"d:\\lpt1.dir\\zandor", kDeviceName},
      {"d:\\" + long_name + "a\\zandor", kNameTooLong},
      {"d:\\" + long_korean + "a\\zandor", kNameTooLong},
      // 254 characters and one beyond the basic plane (two UTF-16 units).
      {"d:\\" + std::string(254, 'a') + "\xF0\x9F\x8E\xAE\\zandor", kNameTooLong},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zandor::InstallFolderRefusal(c.folder), c.refusal) << c.folder;
    EXPECT_EQ(zandor::IsUsableInstallFolder(c.folder), c.refusal == kNone) << c.folder;
  }
}

}  // namespace
