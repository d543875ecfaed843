#include "setup/install_folder_trust.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <stdexcept>

#include "core/client_keys.h"
#include "core/log_line.h"
#include "core/utf8_text.h"
#include "win/error.h"
#include "win/registry.h"
#include "win/text.h"

namespace zandor {

namespace {

struct LocalTraits {
  using Type = HLOCAL;
  static HLOCAL Invalid() { return nullptr; }
  static bool IsValid(HLOCAL h) { return h != nullptr; }
  static void Close(HLOCAL h) { ::LocalFree(h); }
};
using UniqueLocal = win::Unique<LocalTraits>;

struct FindTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(HANDLE h) { ::FindClose(h); }
};

std::string Registered(const win::RegKey& product, const char* value) {
  return std::string(utf8::WithoutTrailingSeparators(product.ReadString(value).value_or("")));
}

bool SamePath(std::string_view a, std::string_view b) {
  const std::wstring wa = win::Wide(utf8::WithoutTrailingSeparators(a));
  const std::wstring wb = win::Wide(utf8::WithoutTrailingSeparators(b));
  return !wa.empty() && ::CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                                               static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace

std::string FinalPathOf(HANDLE folder) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()), 0);
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(n + 1);
  }
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
    path = L"\\" + path.substr(7);
  else if (path.rfind(L"\\\\?\\", 0) == 0)
    path = path.substr(4);
  return win::Narrow(path);
}

std::optional<std::string> FinalFolderPath(std::string_view folder) {
  const win::UniqueHandle handle(::CreateFileW(win::Wide(folder).c_str(), FILE_READ_ATTRIBUTES,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return std::nullopt;
  std::string path = FinalPathOf(handle.get());
  if (path.empty()) return std::nullopt;
  return path;
}

bool IsRegisteredInstallFolder(std::string_view folder) {
  const win::RegKey product = win::RegKey::Open(HKEY_LOCAL_MACHINE, keys::kProduct, KEY_QUERY_VALUE);
  return product && SamePath(Registered(product, keys::kProductPathValue), folder);
}

CheckedFolder OpenInstallFolder(std::string_view folder, DWORD access) {
  CheckedFolder checked;
  const std::wstring wide = win::Wide(utf8::WithoutTrailingSeparators(folder));
  std::string recorded;
  if (const win::RegKey product = win::RegKey::Open(HKEY_LOCAL_MACHINE, keys::kProduct, KEY_QUERY_VALUE);
      product && SamePath(Registered(product, keys::kProductPathValue), folder))
    recorded = Registered(product, keys::kProductFinalPathValue);
  // The name itself, not what it leads to: a link is there even when its
  // target is gone.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && IsMissing(::GetLastError())) {
    checked.missing = true;
    return checked;
  }
  // Followed to its end: a junction the install went through is part of the
  // recorded path. No sharing of deletion: while the handle is held, no one
  // renames the folder or puts a link in its place.
  checked.handle.reset(::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE | access,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!checked.handle) {
    checked.refusal = "cannot open the install folder to check it: " + win::SystemErrorText(::GetLastError());
    return checked;
  }
  checked.final_path = FinalPathOf(checked.handle.get());
  if (checked.final_path.empty()) {
    checked.refusal = "cannot read the install folder's final path: " + win::SystemErrorText(::GetLastError());
  } else if (!recorded.empty()) {
    if (!SamePath(checked.final_path, recorded))
      checked.refusal =
          "the install folder leads to " + checked.final_path + ", not to " + recorded + " where it was installed";
  } else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    checked.refusal = "the install folder is a link (to " + checked.final_path + ")";
  } else if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    checked.refusal = "the install folder is no folder";
  }
  if (!checked.refusal.empty()) checked.handle.reset();
  return checked;
}

void RefuseLinkedInstallFolder(std::string_view folder) {
  if (!IsRegisteredInstallFolder(folder)) return;
  const CheckedFolder checked = OpenInstallFolder(folder);
  if (checked.refusal.empty()) return;
  throw std::runtime_error(std::string(utf8::WithoutTrailingSeparators(folder)) + ": " + checked.refusal +
                           "; nothing is written");
}

bool ProtectInstallFolder(std::string_view folder) {
  const std::string path(utf8::WithoutTrailingSeparators(folder));
  const std::wstring wide = win::Wide(path);
  // What is in it: nothing, or an install of ours (its record or its mark).
  bool empty = true;
  bool ours = false;
  {
    WIN32_FIND_DATAW found{};
    const win::Unique<FindTraits> find(
        ::FindFirstFileExW((wide + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
    if (!find) {
      LogLine("cannot list the install folder " + path + ": " + win::SystemErrorText(::GetLastError()) +
              "; its permissions stay as they are");
      return false;
    }
    do {
      const std::wstring_view name(found.cFileName);
      if (name == L"." || name == L"..") continue;
      empty = false;
      if (::CompareStringOrdinal(found.cFileName, -1, L"Install.log", -1, TRUE) == CSTR_EQUAL ||
          ::CompareStringOrdinal(found.cFileName, -1, win::Wide(keys::kIncompleteMark).c_str(), -1, TRUE) == CSTR_EQUAL)
        ours = true;
    } while (::FindNextFileW(find.get(), &found));
  }
  if (!empty && !ours) {
    LogLine("the install folder " + path + " holds files of another program: its permissions stay as they are");
    return false;
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kInstallFolderSddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
    LogLine("cannot build the install folder's permissions: " + win::SystemErrorText(::GetLastError()));
    return false;
  }
  const UniqueLocal owned(descriptor);
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  // By name: the system carries the inherited entries down to what is
  // inside already (an earlier install's files).
  const DWORD code = ::SetNamedSecurityInfoW(const_cast<wchar_t*>(wide.c_str()), SE_FILE_OBJECT,
                                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, dacl, nullptr);
  if (code != ERROR_SUCCESS) {
    LogLine("cannot set the install folder's permissions on " + path + ": " + win::SystemErrorText(code));
    return false;
  }
  return true;
}

}  // namespace zandor
