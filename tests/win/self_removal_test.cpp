// The uninstaller's finishing copy: its new folder with an unpredictable name
// and its security, read back, and a copy never made over a file that is there.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <set>
#include <string>
#include <vector>

#include "test_support.h"
#include "uninstall/self_removal.h"
#include "win/text.h"

namespace zandor::uninstall {
namespace {

struct Ace {
  WELL_KNOWN_SID_TYPE who;
  BYTE flags;
  ACCESS_MASK mask;
};

// The folder's DACL as Ace rows, each naming one of the expected SIDs.
std::vector<Ace> AcesOf(PACL dacl) {
  std::vector<Ace> aces;
  for (WORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) break;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    PSID sid = &allowed->SidStart;
    WELL_KNOWN_SID_TYPE who = WinNullSid;
    for (WELL_KNOWN_SID_TYPE known : {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinCreatorOwnerRightsSid})
      if (::IsWellKnownSid(sid, known)) who = known;
    aces.push_back({who, allowed->Header.AceFlags, allowed->Mask});
  }
  return aces;
}

void ExpectOnlySystemAdministratorsAndOwner(PSECURITY_DESCRIPTOR descriptor, PACL dacl) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing inherited from the temporary folder";
  const std::vector<Ace> aces = AcesOf(dacl);
  ASSERT_EQ(aces.size(), 3u);
  std::set<WELL_KNOWN_SID_TYPE> who;
  for (const Ace& ace : aces) {
    who.insert(ace.who);
    EXPECT_EQ(ace.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE), OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    EXPECT_EQ(ace.mask, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
  }
  EXPECT_EQ(who,
            (std::set<WELL_KNOWN_SID_TYPE>{WinLocalSystemSid, WinBuiltinAdministratorsSid, WinCreatorOwnerRightsSid}));
}

bool KeepsFolderSecurity(const std::wstring& base) {
  // Administrators alone: no DACL made up from a Unix mode has that.
  PSECURITY_DESCRIPTOR probe = nullptr;
  EXPECT_TRUE(
      ::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;BA)", SDDL_REVISION_1, &probe, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, probe, FALSE};
  const std::wstring folder = base + L"probe";
  EXPECT_TRUE(::CreateDirectoryW(folder.c_str(), &attributes));
  ::LocalFree(probe);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const bool kept = ::GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                            &dacl, nullptr, &descriptor) == ERROR_SUCCESS &&
                    dacl != nullptr && AcesOf(dacl).size() == 1 && AcesOf(dacl)[0].who == WinBuiltinAdministratorsSid;
  ::LocalFree(descriptor);
  ::RemoveDirectoryW(folder.c_str());
  return kept;
}

TEST(SelfRemovalTest, TheCopysFolderIsNewUnpredictableAndOnlyForSystemAdministratorsAndItsOwner) {
  test::TempFolder temp;
  const std::wstring base = win::Wide(temp.path()) + L"\\";
  const std::wstring first = MakeCopyFolder(base);
  const std::wstring second = MakeCopyFolder(base);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  for (const std::wstring& folder : {first, second}) {
    const std::wstring name = folder.substr(base.size());
    EXPECT_EQ(name.size(), 21u);
    EXPECT_EQ(name.substr(0, 5), L"~zdun");
    EXPECT_EQ(name.find_first_not_of(L"0123456789abcdef", 5), std::wstring::npos);
  }

  // The descriptor the folder is made with...
  PSECURITY_DESCRIPTOR made = nullptr;
  ASSERT_TRUE(
      ::ConvertStringSecurityDescriptorToSecurityDescriptorW(kCopyFolderSecurity, SDDL_REVISION_1, &made, nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL made_dacl = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(made, &present, &made_dacl, &defaulted));
  ExpectOnlySystemAdministratorsAndOwner(made, made_dacl);
  ::LocalFree(made);
  // ...and as the file system keeps it, where it keeps what a folder is made
  // with (Windows; Wine, on a file system without its extended attributes,
  // makes up a DACL from the Unix mode): a folder made with a single ACE
  // shows whether it does.
  if (!KeepsFolderSecurity(base)) return;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetNamedSecurityInfoW(first.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                    nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ExpectOnlySystemAdministratorsAndOwner(descriptor, dacl);
  ::LocalFree(descriptor);
}

TEST(SelfRemovalTest, TheCopyIsNeverMadeOverAFileThatIsThere) {
  test::TempFolder temp;
  const std::string own = temp.Write("own.exe", "the uninstaller");
  test::TempFolder folder;
  const std::string planted = folder.Write("~zdun.exe", "planted");
  EXPECT_EQ(PlaceCopy(win::Wide(own), win::Wide(folder.path())), L"");
  EXPECT_EQ(test::ReadFile(planted), "planted");

  test::TempFolder empty;
  const std::wstring copy = PlaceCopy(win::Wide(own), win::Wide(empty.path()));
  ASSERT_EQ(copy, win::Wide(empty.path()) + L"\\~zdun.exe");
  EXPECT_EQ(test::ReadFile(win::Narrow(copy)), "the uninstaller");
}

TEST(SelfRemovalTest, TheTemporaryFolderEndsWithItsSeparator) {
  const std::wstring temp = ElevatedTempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), L'\\');
  EXPECT_NE(::GetFileAttributesW(temp.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace zandor::uninstall
