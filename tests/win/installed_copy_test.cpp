// The installed-copy probe against the real registry and real files.
#include <gtest/gtest.h>

#include "setup/installed_copy.h"
#include "setup/settings.h"
#include "test_support.h"
#include "win/file_version.h"
#include "win/registry.h"

namespace zandor {
namespace {

class InstalledCopyTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  static void Reset() {
    test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\zandor");
    test::DeleteRegistryTree(HKEY_CLASSES_ROOT, "zdtd");
    OverwriteMode = true;  // the probe must clear what an earlier run left
    InstalledDir = "stale";
    PackageVersion.clear();
    InstalledVersion.clear();
  }

  // An installed client of the given version, registered the way the
  // installer registers it. The running test program plays the installer,
  // whose own version is its package version.
  std::string Install(const std::string& version, bool with_protocol = true) {
    const std::string exe = folder_.Copy(test::DemoProgram("zandor.exe"), "zandor.exe");
    test::SetFileVersion(exe, version, version);
    win::RegKey::Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\zandor").WriteString("path", folder_.path());
    if (with_protocol) win::RegKey::Create(HKEY_CLASSES_ROOT, "zdtd").WriteString("", "URL:zdtd Protocol");
    return exe;
  }

  test::TempFolder folder_;
};

TEST_F(InstalledCopyTest, NothingInstalledIsNotFoundAndClearsEarlierState) {
  EXPECT_FALSE(ProbeInstalledCopy());
  EXPECT_FALSE(OverwriteMode);
  EXPECT_EQ(InstalledDir, "");
  EXPECT_EQ(InstalledExePath(), "");
}

TEST_F(InstalledCopyTest, MissingExecutableOrProtocolKeyIsNotFound) {
  win::RegKey::Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\zandor").WriteString("path", folder_.path());
  EXPECT_FALSE(ProbeInstalledCopy());
  EXPECT_EQ(PackageVersion, "") << "versions are read only once both keys and the file are there";

  Install("1.0.0.4", /*with_protocol=*/false);
  EXPECT_FALSE(ProbeInstalledCopy());
  EXPECT_FALSE(OverwriteMode);
  EXPECT_EQ(InstalledVersion, "");
}

TEST_F(InstalledCopyTest, DecidesByTheVersionsAsNumbers) {
  // The test program carries the installer's version, so it plays the
  // installer whose package is 1.0.0.5.
  ASSERT_EQ(win::FileVersionText(test::WinePath(ZANDOR_BUILD_DIR) + "\\tests\\zandor_win_tests.exe"), "1.0.0.5");
  struct Case {
    const char* installed;
    bool current;
  };
  for (const Case c :
       {Case{"1.0.0.5", true}, Case{"1.0.0.6", true}, Case{"1.0.0.4", false}, Case{"1.0.0.10", true},
        Case{"10.0.0.0", true}, Case{"1.0.0.50", true}, Case{"0.9.9.9", false}, Case{"0.10.0.0", false}}) {
    Reset();
    Install(c.installed);
    EXPECT_EQ(ProbeInstalledCopy(), c.current) << c.installed;
    EXPECT_EQ(OverwriteMode, !c.current) << c.installed;
    EXPECT_EQ(InstalledDir, c.current ? "" : folder_.path() + "\\") << c.installed;
    EXPECT_EQ(InstalledVersion, c.installed);
    EXPECT_EQ(PackageVersion, "1.0.0.5");
  }
}

// An install that a run left incomplete is older than any package, whatever
// its client's version; a registered folder with separators at its end is
// the same folder.
TEST_F(InstalledCopyTest, AnIncompleteInstallIsOlderAndTheFolderKeepsOneName) {
  Install("1.0.0.6");
  win::RegKey::Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\zandor").WriteString("path", folder_.path() + "\\\\");
  EXPECT_TRUE(ProbeInstalledCopy());
  EXPECT_EQ(InstalledExePath(), folder_.path() + "\\zandor.exe");

  folder_.Write("Install.incomplete", "");
  EXPECT_FALSE(ProbeInstalledCopy());
  EXPECT_TRUE(OverwriteMode);
  EXPECT_EQ(InstalledDir, folder_.path() + "\\");
  EXPECT_EQ(InstalledVersion, "1.0.0.6");
}

TEST_F(InstalledCopyTest, InstalledExePathIsTheRegisteredFolderPlusTheClient) {
  Install("1.0.0.5");
  EXPECT_EQ(InstalledExePath(), folder_.path() + "\\zandor.exe");
}

}  // namespace
}  // namespace zandor
