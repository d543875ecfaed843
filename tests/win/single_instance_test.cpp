// The single-instance object of the installer and the uninstaller: the claim
// in the session's namespace (what Wine 8 has), what is not ours, and the
// security it is made with, read back.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <string>

#include "setup/single_instance.h"

namespace zandor {
namespace {

using namespace single_instance_detail;

std::wstring UniqueName(const wchar_t* what) {
  return std::wstring(L"zandor-test-") + what + L"-" + std::to_wstring(::GetCurrentProcessId());
}

TEST(SingleInstanceTest, TheFirstClaimHoldsAndALaterOneFindsItUntilItIsLetGo) {
  const std::wstring name = UniqueName(L"claim");
  HANDLE first = nullptr;
  ASSERT_EQ(ClaimNamed(name, first), InstanceClaim::kFirst);
  ASSERT_NE(first, nullptr);
  HANDLE second = nullptr;
  EXPECT_EQ(ClaimNamed(name, second), InstanceClaim::kAnotherRuns);
  EXPECT_EQ(second, nullptr);
  ::CloseHandle(first);
  HANDLE third = nullptr;
  EXPECT_EQ(ClaimNamed(name, third), InstanceClaim::kFirst);
  ::CloseHandle(third);
}

TEST(SingleInstanceTest, AnObjectOfAnotherKindWithTheNameIsNeverAnotherRun) {
  const std::wstring name = UniqueName(L"event");
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(event, nullptr);
  HANDLE object = nullptr;
  EXPECT_EQ(ClaimNamed(name, object), InstanceClaim::kUnguarded);
  EXPECT_EQ(object, nullptr);
  ::CloseHandle(event);
}

// What a standard user would leave where the system has no private
// namespace: a mutex of the name, made first, owned by that user (here the
// Users group) and open to everyone. It is never taken for another run.
TEST(SingleInstanceTest, AMutexOfTheNameOwnedBySomeoneElseIsNeverAnotherRun) {
  const std::wstring name = UniqueName(L"squatted");
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BUD:(A;;GA;;;WD)", SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  HANDLE squatter = ::CreateMutexW(&attributes, FALSE, name.c_str());
  ::LocalFree(descriptor);
  ASSERT_NE(squatter, nullptr);
  ASSERT_FALSE(OwnedByUs(squatter)) << "the system did not take the owner";
  HANDLE object = nullptr;
  EXPECT_EQ(ClaimNamed(name, object), InstanceClaim::kUnguarded);
  EXPECT_EQ(object, nullptr);
  ::CloseHandle(squatter);
}

// Read back from the object itself: only SYSTEM and Administrators, full
// access, nothing inherited from the session's default.
TEST(SingleInstanceTest, TheMutexIsMadeForSystemAndAdministratorsOnly) {
  const std::wstring name = UniqueName(L"security");
  HANDLE object = nullptr;
  ASSERT_EQ(ClaimNamed(name, object), InstanceClaim::kFirst);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr);
  ASSERT_EQ(dacl->AceCount, 2);
  bool system = false, administrators = false;
  for (WORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, i, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    ASSERT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    PSID sid = &allowed->SidStart;
    system |= ::IsWellKnownSid(sid, WinLocalSystemSid) != FALSE;
    administrators |= ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) != FALSE;
  }
  EXPECT_TRUE(system);
  EXPECT_TRUE(administrators);
  EXPECT_TRUE(OwnedByUs(object));
  ::LocalFree(descriptor);
  ::CloseHandle(object);
}

// Windows since Vista has private namespaces, Wine 8 not: there the claim in
// the namespace holds and is found by a second claim; where the system lacks
// them the claim goes to the session's namespace (tested above) and the
// namespace claim makes nothing.
TEST(SingleInstanceTest, TheClaimInTheAdministratorsNamespaceWhereTheSystemHasOne) {
  const std::wstring name = UniqueName(L"namespace");
  HANDLE object = nullptr, space = nullptr;
  if (!HasPrivateNamespaces()) {
    EXPECT_EQ(ClaimInPrivateNamespace(name, object, space), InstanceClaim::kUnguarded);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(space, nullptr);
    return;
  }
  ASSERT_EQ(ClaimInPrivateNamespace(name, object, space), InstanceClaim::kFirst);
  HANDLE second = nullptr, second_space = nullptr;
  EXPECT_EQ(ClaimInPrivateNamespace(name, second, second_space), InstanceClaim::kAnotherRuns);
  EXPECT_EQ(second_space, nullptr);
  // Not the session's object of the same name.
  HANDLE session = nullptr;
  EXPECT_EQ(ClaimNamed(name, session), InstanceClaim::kFirst);
  ::CloseHandle(session);
  ::CloseHandle(object);
  ::CloseHandle(space);
}

}  // namespace
}  // namespace zandor
