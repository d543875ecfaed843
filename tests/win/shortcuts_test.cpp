// The client's shortcuts made through the shell's real link object, read back
// from the .lnk files, in the user profile of the test prefix. Each test puts
// back the links, folders and registry values it touched.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <optional>

#include "core/texts.h"
#include "engine/shortcuts.h"
#include "setup/process_control.h"
#include "shell_link_reader.h"
#include "test_support.h"
#include "win/files.h"
#include "win/os_version.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/shell_link.h"
#include "win/text.h"

namespace zandor {
namespace {

constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

void DeleteLinkFile(const std::string& file) { ::DeleteFileW(win::Wide(file).c_str()); }

// A link as the installer must make it: the target, its folder with a trailing
// backslash as working folder, and no arguments. The install folders here are
// ASCII, so IShellLinkA reads the same texts back as IShellLinkW.
void ExpectLink(const std::string& link_file, const std::string& target, const std::string& workdir) {
  ASSERT_TRUE(win::FileExists(link_file)) << link_file;
  const auto a = test::ReadShellLinkA(win::Wide(link_file));
  EXPECT_EQ(a.target, target);
  EXPECT_EQ(a.workdir, workdir);
  EXPECT_EQ(a.args, "");
  const auto w = test::ReadShellLinkUtf8(link_file);
  EXPECT_EQ(w.target, target);
  EXPECT_EQ(w.workdir, workdir);
  EXPECT_EQ(w.args, "");
}

class Shortcuts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    desktop_ = win::KnownFolder(FOLDERID_Desktop);
    appdata_ = win::KnownFolder(FOLDERID_RoamingAppData);
    ASSERT_FALSE(desktop_.empty());
    ASSERT_FALSE(appdata_.empty());
    quick_launch_ = appdata_ + "\\Microsoft\\Internet Explorer\\Quick Launch";
    pinned_ = quick_launch_ + "\\User Pinned\\TaskBar\\Zandor.lnk";
    quick_launch_existed_ = win::DirectoryExists(quick_launch_);
    programs_value_ = win::RegKey::Open(HKEY_CURRENT_USER, kShellFolders, KEY_READ).ReadString("Programs");
    ASSERT_TRUE(programs_value_.has_value()) << "the test prefix names no Programs folder";
    menu_folder_ = *programs_value_ + "\\Zandor";
    test::RemoveTree(menu_folder_);
    DeleteLinkFile(desktop_ + "\\Zandor.lnk");

    install_ = MakeInstallFolder("Zandor Game");
  }

  void TearDown() override {
    DeleteLinkFile(desktop_ + "\\Zandor.lnk");
    test::RemoveTree(menu_folder_);
    DeleteLinkFile(quick_launch_ + "\\Zandor.lnk");
    DeleteLinkFile(pinned_);
    if (!quick_launch_existed_) test::RemoveTree(quick_launch_);
    if (programs_value_) win::RegKey::Open(HKEY_CURRENT_USER, kShellFolders).WriteString("Programs", *programs_value_);
    ::CoUninitialize();
  }

  // An install folder holding the client and the uninstaller.
  std::string MakeInstallFolder(const std::string& name) const {
    const std::string folder = temp_.path() + "\\" + name;
    EXPECT_TRUE(win::ForceDirectories(folder));
    temp_.Copy(test::DemoProgram("zandor.exe"), name + "\\zandor.exe");
    temp_.Copy(test::DemoProgram("ZdUninst.exe"), name + "\\zduninst.exe");
    return folder;
  }

  void MakeQuickLaunchWithOldPin() const {
    ASSERT_TRUE(win::ForceDirectories(quick_launch_ + "\\User Pinned\\TaskBar"));
    win::ShellLink old_pin;
    old_pin.SetTarget(test::DemoProgram("zandor.exe"));
    ASSERT_TRUE(old_pin.Save(pinned_));
  }

  test::TempFolder temp_;
  std::string desktop_, appdata_, quick_launch_, pinned_, menu_folder_, install_;
  bool quick_launch_existed_ = false;
  std::optional<std::string> programs_value_;
};

TEST_F(Shortcuts, MenuLinksGoIntoTheProductFolderWhichIsMadeWhenMissing) {
  ASSERT_FALSE(win::DirectoryExists(menu_folder_));
  EXPECT_EQ(engine::GetProgramsFolder(), menu_folder_);
  EXPECT_TRUE(win::DirectoryExists(menu_folder_));
  test::RemoveTree(menu_folder_);

  engine::CreateStartLink(install_);
  engine::CreateUninstallLink(install_);
  ExpectLink(menu_folder_ + "\\" + win::Utf8From936(texts::kStartLinkName), install_ + "\\zandor.exe", install_ + "\\");
  ExpectLink(menu_folder_ + "\\" + win::Utf8From936(texts::kUninstallLinkName), install_ + "\\zduninst.exe",
             install_ + "\\");

  // A second install elsewhere overwrites both.
  const std::string other = MakeInstallFolder("Other");
  engine::CreateStartLink(other);
  engine::CreateUninstallLink(other);
  ExpectLink(menu_folder_ + "\\" + win::Utf8From936(texts::kStartLinkName), other + "\\zandor.exe", other + "\\");
  ExpectLink(menu_folder_ + "\\" + win::Utf8From936(texts::kUninstallLinkName), other + "\\zduninst.exe", other + "\\");
}

TEST_F(Shortcuts, MenuLinksAreNotMadeWithoutAUsableProgramsFolder) {
  const std::string blocker = temp_.Write("a-file", "not a folder");
  const struct {
    const char* why;
    std::optional<std::string> programs;
  } cases[] = {
      {"value missing", std::nullopt},
      {"value empty", std::string()},
      {"folder cannot be made below a file", blocker + "\\Programs"},
  };
  // A bare "\Zandor" would name the root of the current drive: make that a
  // drive where the test could see it.
  wchar_t previous_folder[MAX_PATH];
  ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH, previous_folder), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryW(win::Wide(temp_.path()).c_str()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const win::RegKey key = win::RegKey::Open(HKEY_CURRENT_USER, kShellFolders);
    ASSERT_TRUE(key);
    if (c.programs) {
      key.WriteString("Programs", *c.programs);
    } else {
      ::RegDeleteValueW(key.get(), L"Programs");
    }
    EXPECT_EQ(engine::GetProgramsFolder(), "");
    engine::CreateStartLink(install_);
    engine::CreateUninstallLink(install_);
    // No link lands where the bare names point.
    EXPECT_FALSE(win::DirectoryExists("\\Zandor"));
    EXPECT_FALSE(win::FileExists(std::string("\\") + win::Utf8From936(texts::kStartLinkName)));
    EXPECT_FALSE(win::FileExists(std::string("Zandor\\") + win::Utf8From936(texts::kStartLinkName)));
    EXPECT_FALSE(win::DirectoryExists(blocker + "\\Programs"));
  }
  ::SetCurrentDirectoryW(previous_folder);
}

TEST_F(Shortcuts, DesktopLinkReplacesAnOldOne) {
  const std::string link_file = desktop_ + "\\Zandor.lnk";
  win::ShellLink old_link;
  old_link.SetTarget(test::DemoProgram("zdtip.exe"));
  ASSERT_TRUE(old_link.Save(link_file));

  engine::CreateDesktopLink(install_);
  ExpectLink(link_file, install_ + "\\zandor.exe", install_ + "\\");
}

TEST_F(Shortcuts, LinksToAFolderWithAnyCharactersAreExact) {
  // Chinese, and characters code page 936 does not have: the link holds the
  // path exactly as the model carries it.
  const std::string install = MakeInstallFolder("游戏 Søren_한 Zandor");
  engine::CreateDesktopLink(install);
  engine::CreateStartLink(install);
  for (const std::string& link_file :
       {desktop_ + "\\Zandor.lnk", menu_folder_ + "\\" + win::Utf8From936(texts::kStartLinkName)}) {
    ASSERT_TRUE(win::FileExists(link_file)) << link_file;
    const auto fields = test::ReadShellLinkUtf8(link_file);
    EXPECT_EQ(fields.target, install + "\\zandor.exe");
    EXPECT_EQ(fields.workdir, install + "\\");
    EXPECT_EQ(fields.args, "");
  }
}

// Wine reports major version 6 and its shell has no pin verbs: the pin step
// runs (the old pin file goes) and asking for the missing verb starts nothing.
TEST_F(Shortcuts, QuickLaunchLinkReplacesTheOldPinOnVersion6) {
  MakeQuickLaunchWithOldPin();
  ::SetEnvironmentVariableW(L"ZANDOR_DEMO_QUIET", L"1");
  ::SetEnvironmentVariableW(L"ZANDOR_DEMO_STAY", L"1");

  engine::UnpinTaskbarLink();
  engine::CreateQuickLaunchLink(install_);

  ExpectLink(quick_launch_ + "\\Zandor.lnk", install_ + "\\zandor.exe", install_ + "\\");
  EXPECT_EQ(win::FileExists(pinned_), win::ReportedMajorVersion() != 6);
  // Ends any client the pin steps started, and says whether there was one.
  EXPECT_EQ(StopProcessesByName({"zandor.exe"}), 0) << "a pin verb the shell lacks started the client";
}

TEST_F(Shortcuts, WithoutAQuickLaunchFolderThereIsNoLinkAndNoPin) {
  if (quick_launch_existed_) GTEST_SKIP() << "the test prefix already has a quick-launch folder";
  engine::CreateQuickLaunchLink(install_);
  EXPECT_FALSE(win::DirectoryExists(quick_launch_));
  EXPECT_FALSE(win::FileExists(quick_launch_ + "\\Zandor.lnk"));
}

}  // namespace
}  // namespace zandor
