// The install folder's checks against links put in its place, through real
// folders and links of the Wine prefix, and the permissions it is given.
#include "setup/install_folder_trust.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <optional>
#include <string>

#include "core/client_keys.h"
#include "test_support.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/text.h"

namespace zandor {
namespace {

class InstallFolderTrust : public ::testing::Test {
 protected:
  void SetUp() override { test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, keys::kProduct); }
  void TearDown() override { test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, keys::kProduct); }

  static void Register(const std::string& folder, const std::optional<std::string>& final_path) {
    const win::RegKey product = win::RegKey::Create(HKEY_LOCAL_MACHINE, keys::kProduct);
    product.WriteString(keys::kProductPathValue, folder);
    if (final_path) product.WriteString(keys::kProductFinalPathValue, *final_path);
  }

  test::TempFolder temp_;
};

// What the folder may be and what it must not: each case registered as the
// install, with or without the final path an install records.
TEST_F(InstallFolderTrust, AFolderIsTrustedOnlyWhereItStillLeadsWhereTheInstallWent) {
  const std::string real = temp_.path() + "\\real";
  const std::string elsewhere = temp_.path() + "\\elsewhere";
  ASSERT_TRUE(win::ForceDirectories(real + "\\zandor"));
  ASSERT_TRUE(win::ForceDirectories(elsewhere));
  ASSERT_TRUE(test::MakeUnixLink(temp_.path() + "\\games", real));         // a link above, made before
  ASSERT_TRUE(test::MakeUnixLink(temp_.path() + "\\swapped", elsewhere));  // a link in the folder's place
  const std::string above = temp_.path() + "\\games\\zandor";
  const std::optional<std::string> real_final = FinalFolderPath(real + "\\zandor");
  ASSERT_TRUE(real_final);
  ASSERT_NE(*real_final, above) << "the link is resolved";
  const std::string swapped = temp_.path() + "\\swapped";
  const struct {
    const char* what;
    std::string folder;
    std::optional<std::string> recorded;
    bool trusted;
    bool missing;
  } cases[] = {
      {"a plain folder, path recorded", real + "\\zandor", real_final, true, false},
      {"a plain folder, none recorded", real + "\\zandor", std::nullopt, true, false},
      {"through a link above that was there at the install", above, real_final, true, false},
      {"a link in place of the folder", swapped, real_final, false, false},
      {"a link in place of the folder, none recorded", swapped, std::nullopt, false, false},
      {"a link to the very folder recorded, none recorded", above, std::nullopt, true, false},
      {"a folder that is not there", temp_.path() + "\\gone", real_final, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, keys::kProduct);
    Register(c.folder, c.recorded);
    const CheckedFolder checked = OpenInstallFolder(c.folder);
    EXPECT_EQ(checked.refusal.empty(), c.trusted) << checked.refusal;
    EXPECT_EQ(checked.missing, c.missing);
    EXPECT_EQ(static_cast<bool>(checked.handle), c.trusted && !c.missing);
    if (c.trusted && !c.missing) {
      EXPECT_EQ(checked.final_path, *real_final);
    }
    // The installer refuses only the registered folder, by its reason.
    if (c.trusted) {
      EXPECT_NO_THROW(RefuseLinkedInstallFolder(c.folder + "\\"));
    } else {
      EXPECT_THROW(RefuseLinkedInstallFolder(c.folder + "\\"), std::runtime_error);
      test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, keys::kProduct);
      EXPECT_NO_THROW(RefuseLinkedInstallFolder(c.folder)) << "a folder the player chose, never installed to";
    }
  }
  // While the check's handle is held, the folder cannot be moved away and a
  // link put in its place.
  Register(real + "\\zandor", real_final);
  {
    const CheckedFolder held = OpenInstallFolder(real + "\\zandor");
    ASSERT_TRUE(held.handle);
    EXPECT_FALSE(::MoveFileW(win::Wide(real + "\\zandor").c_str(), win::Wide(real + "\\moved").c_str()));
  }
  EXPECT_TRUE(test::RemoveUnixLink(temp_.path() + "\\games"));
  EXPECT_TRUE(test::RemoveUnixLink(swapped));
}

// The permissions are tested by construction: this Wine keeps no security
// descriptor for a file (it maps a DACL to the Unix mode bits and reads a
// synthesized one back), so what the folder is given is checked here as the
// descriptor the call is made with, entry by entry.
TEST_F(InstallFolderTrust, TheProtectionIsTheDefaultProgramFoldersOwn) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(kInstallFolderSddl, SDDL_REVISION_1, &descriptor,
                                                                     nullptr));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "nothing inherited from the parent (a drive root's Modify)";
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  ASSERT_TRUE(present && dacl != nullptr);
  const struct {
    WELL_KNOWN_SID_TYPE who;
    ACCESS_MASK rights;
  } expected[] = {{WinLocalSystemSid, FILE_ALL_ACCESS},
                  {WinBuiltinAdministratorsSid, FILE_ALL_ACCESS},
                  {WinBuiltinUsersSid, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE}};
  ASSERT_EQ(dacl->AceCount, std::size(expected)) << "no one else has any right";
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, i, &ace));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    EXPECT_EQ(allowed->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) << "inherited by all inside";
    EXPECT_EQ(allowed->Mask, expected[i].rights) << i;
    EXPECT_TRUE(::IsWellKnownSid(const_cast<DWORD*>(&allowed->SidStart), expected[i].who)) << i;
  }
  ::LocalFree(descriptor);
}

// Which folders get it: an empty one (the run made it) and one holding an
// install of ours; one holding anything else keeps its own.
TEST_F(InstallFolderTrust, OnlyAnEmptyFolderOrOneOfOurInstallsIsProtected) {
  const struct {
    const char* file;  // nullptr: the folder is empty
    bool protects;
  } cases[] = {{nullptr, true}, {"Install.log", true}, {"Install.incomplete", true}, {"other.dat", false}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string folder = temp_.path() + "\\case" + std::to_string(++n);
    ASSERT_TRUE(win::ForceDirectories(folder));
    if (c.file) win::WriteFileBytes(folder + "\\" + c.file, "x");
    if (c.file && c.protects) win::WriteFileBytes(folder + "\\save.sav", "the player's");
    EXPECT_EQ(ProtectInstallFolder(folder + "\\"), c.protects) << (c.file ? c.file : "empty");
  }
  EXPECT_FALSE(ProtectInstallFolder(temp_.path() + "\\missing"));
}

}  // namespace
}  // namespace zandor
