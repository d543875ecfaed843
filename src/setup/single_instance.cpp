#include "setup/single_instance.h"

#include <aclapi.h>
#include <sddl.h>

#include "core/log_line.h"
#include "core/texts.h"
#include "win/text.h"

namespace zandor {

namespace {

using CreateBoundaryDescriptorFunction = HANDLE(WINAPI*)(LPCWSTR, ULONG);
using AddSidToBoundaryDescriptorFunction = BOOL(WINAPI*)(HANDLE*, PSID);
using DeleteBoundaryDescriptorFunction = VOID(WINAPI*)(HANDLE);
using CreatePrivateNamespaceFunction = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
using OpenPrivateNamespaceFunction = HANDLE(WINAPI*)(LPVOID, LPCWSTR);

template <typename Function>
Function KernelFunction(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name)));
}

void LogError(const char* what, DWORD error) {
  LogLine(std::string("single instance: ") + what + " (error " + std::to_string(error) + ")");
}

// The security the namespace and the mutex are made with; freed by the caller
// with LocalFree.
PSECURITY_DESCRIPTOR InstanceSecurity() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kInstanceSecurity, SDDL_REVISION_1, &descriptor, nullptr))
    return nullptr;
  return descriptor;
}

// Creates or opens the mutex at name with the instance security and tells
// what became of it.
InstanceClaim MakeMutex(const std::wstring& name, HANDLE& object) {
  object = nullptr;
  PSECURITY_DESCRIPTOR descriptor = InstanceSecurity();
  if (descriptor == nullptr) {
    LogError("no security descriptor", ::GetLastError());
    return InstanceClaim::kUnguarded;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  HANDLE mutex = ::CreateMutexW(&attributes, FALSE, name.c_str());
  const DWORD error = ::GetLastError();
  ::LocalFree(descriptor);
  if (mutex == nullptr) {
    // ERROR_INVALID_HANDLE: an object of another kind has the name;
    // ERROR_ACCESS_DENIED: someone's object this process may not open.
    // Neither is another installer.
    LogError("the object of that name is not ours, the run is not guarded", error);
    return InstanceClaim::kUnguarded;
  }
  if (error != ERROR_ALREADY_EXISTS) {
    object = mutex;
    return InstanceClaim::kFirst;
  }
  if (!single_instance_detail::OwnedByUs(mutex)) {
    ::CloseHandle(mutex);
    LogLine("single instance: a mutex of that name made by someone else, the run is not guarded");
    return InstanceClaim::kUnguarded;
  }
  ::CloseHandle(mutex);
  return InstanceClaim::kAnotherRuns;
}

HANDLE claimed = nullptr;
HANDLE claimed_space = nullptr;
bool claim_made = false;
InstanceClaim claim_result = InstanceClaim::kUnguarded;

}  // namespace

namespace single_instance_detail {

bool HasPrivateNamespaces() {
  return KernelFunction<CreateBoundaryDescriptorFunction>("CreateBoundaryDescriptorW") != nullptr &&
         KernelFunction<AddSidToBoundaryDescriptorFunction>("AddSIDToBoundaryDescriptor") != nullptr &&
         KernelFunction<CreatePrivateNamespaceFunction>("CreatePrivateNamespaceW") != nullptr &&
         KernelFunction<OpenPrivateNamespaceFunction>("OpenPrivateNamespaceW") != nullptr;
}

bool OwnedByUs(HANDLE object) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
    return false;
  bool ours = ::IsWellKnownSid(owner, WinLocalSystemSid) || ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
  HANDLE token = nullptr;
  if (!ours && ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
    unsigned char buffer[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_OWNER)];
    DWORD size = 0;
    if (::GetTokenInformation(token, TokenOwner, buffer, sizeof buffer, &size))
      ours = ::EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(buffer)->Owner) != FALSE;
    ::CloseHandle(token);
  }
  ::LocalFree(descriptor);
  return ours;
}

InstanceClaim ClaimNamed(const std::wstring& name, HANDLE& object) { return MakeMutex(name, object); }

InstanceClaim ClaimInPrivateNamespace(const std::wstring& name, HANDLE& object, HANDLE& space) {
  object = nullptr;
  space = nullptr;
  const auto create_boundary = KernelFunction<CreateBoundaryDescriptorFunction>("CreateBoundaryDescriptorW");
  const auto add_sid = KernelFunction<AddSidToBoundaryDescriptorFunction>("AddSIDToBoundaryDescriptor");
  const auto delete_boundary = KernelFunction<DeleteBoundaryDescriptorFunction>("DeleteBoundaryDescriptor");
  const auto create_namespace = KernelFunction<CreatePrivateNamespaceFunction>("CreatePrivateNamespaceW");
  const auto open_namespace = KernelFunction<OpenPrivateNamespaceFunction>("OpenPrivateNamespaceW");
  if (!create_boundary || !add_sid || !create_namespace || !open_namespace) return InstanceClaim::kUnguarded;

  HANDLE boundary = create_boundary(kInstanceNamespace, 0);
  if (boundary == nullptr) {
    LogError("no boundary descriptor", ::GetLastError());
    return InstanceClaim::kUnguarded;
  }
  unsigned char sid[SECURITY_MAX_SID_SIZE];
  DWORD sid_size = sizeof sid;
  InstanceClaim claim = InstanceClaim::kUnguarded;
  if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &sid_size) || !add_sid(&boundary, sid)) {
    LogError("no Administrators in the boundary", ::GetLastError());
  } else {
    PSECURITY_DESCRIPTOR descriptor = InstanceSecurity();
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // Made by the first run; later runs open it. The namespace stays while
    // any process holds a handle of it, so the handle is kept.
    space = create_namespace(descriptor != nullptr ? &attributes : nullptr, boundary, kInstanceNamespace);
    if (space == nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS)
      space = open_namespace(boundary, kInstanceNamespace);
    if (descriptor != nullptr) ::LocalFree(descriptor);
    if (space == nullptr)
      LogError("no private namespace", ::GetLastError());
    else
      claim = MakeMutex(std::wstring(kInstanceNamespace) + L"\\" + name, object);
    if (claim != InstanceClaim::kFirst && space != nullptr) {
      ::CloseHandle(space);
      space = nullptr;
    }
  }
  if (delete_boundary) delete_boundary(boundary);
  return claim;
}

}  // namespace single_instance_detail

bool BringRunningWindowForward(const wchar_t* class_name) {
  HWND window = ::FindWindowW(class_name, nullptr);
  // A hidden run's window is not the player's to see.
  if (window == nullptr || !::IsWindowVisible(window)) return false;
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  // This process has just had the player's answer, so it may hand the
  // foreground on.
  ::SetForegroundWindow(window);
  return true;
}

InstanceClaim ClaimSingleInstance() {
  if (claim_made) return claim_result;
  claim_made = true;
  const std::wstring name = win::Wide936(texts::kMutexName);
  claim_result = single_instance_detail::HasPrivateNamespaces()
                     ? single_instance_detail::ClaimInPrivateNamespace(name, claimed, claimed_space)
                     : single_instance_detail::ClaimNamed(name, claimed);
  return claim_result;
}

HANDLE ClaimedInstanceHandle() { return claimed; }

void HandOnInstanceClaim() {
  for (HANDLE handle : {claimed, claimed_space})
    if (handle != nullptr) ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

}  // namespace zandor
