// The link file as the installer writes it (the link object's bytes, written
// here): the same file the object's own saving makes, a file in its place
// replaced whole, and no file where the folder is missing.
#include "win/shell_link.h"

#include <gtest/gtest.h>

#include <string>

#include "shell_link_reader.h"
#include "test_support.h"
#include "win/files.h"
#include "win/text.h"

namespace zandor {
namespace {

win::ShellLink ClientLink(const std::string& folder) {
  win::ShellLink link;
  EXPECT_TRUE(link.SetTarget(folder + "\\game\\zandor.exe"));
  EXPECT_TRUE(link.SetWorkingFolder(folder + "\\game\\"));
  return link;
}

TEST(ShellLink, WritesTheFileTheObjectsOwnSavingWrites) {
  ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  {
    test::TempFolder temp;
    const std::string folder = temp.path();
    // A longer file in the way is replaced, not written over in part.
    const std::string ours = temp.Write("ours.lnk", std::string(8192, 'x'));
    const std::string theirs = folder + "\\theirs.lnk";
    const win::ShellLink link = ClientLink(folder);
    ASSERT_TRUE(link.Save(ours));
    ASSERT_TRUE(link.SaveThroughShell(theirs));
    EXPECT_EQ(test::ReadFile(ours), test::ReadFile(theirs));
    const auto fields = test::ReadShellLinkUtf8(ours);
    EXPECT_EQ(fields.target, folder + "\\game\\zandor.exe");
    EXPECT_EQ(fields.workdir, folder + "\\game\\");
    EXPECT_EQ(fields.args, "");

    EXPECT_FALSE(link.Save(folder + "\\missing\\ours.lnk"));
    EXPECT_FALSE(win::FileExists(folder + "\\missing\\ours.lnk"));
  }
  ::CoUninitialize();
}

}  // namespace
}  // namespace zandor
