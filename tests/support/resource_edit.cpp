/*
 * Edits resources inside an executable on disk through the Windows update calls. Both public
 * functions first map the file as data to learn what is there, the language and for versions the
 * whole block, then release it and pass the new bytes to Replace, which opens, changes and commits
 * in one go. Failures of the update calls come out as exceptions.
 */
#include "resource_edit.h"

#include <windows.h>

#include <cstring>
#include <cwctype>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "win/error.h"
#include "win/text.h"

namespace zandor::test {

namespace {

// Language of the resources the project's resource scripts make.
constexpr WORD kNeutralLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

// Passing FALSE to BeginUpdateResource keeps the file's other resources; nothing reaches the file
// until the final EndUpdateResource commits.
void Replace(const std::string& exe, LPCWSTR type, LPCWSTR name, WORD language, const void* data, DWORD size) {
  HANDLE update = ::BeginUpdateResourceW(win::Wide(exe).c_str(), FALSE);
  if (update == nullptr) win::ThrowLastError("BeginUpdateResource " + exe);
  if (!::UpdateResourceW(update, type, name, language, const_cast<void*>(data), size)) {
    // The error is read before the update is discarded, since that call may overwrite it.
    const DWORD error = ::GetLastError();
    ::EndUpdateResourceW(update, TRUE);
    throw win::Win32Error("UpdateResource " + exe, error);
  }
  if (!::EndUpdateResourceW(update, FALSE)) win::ThrowLastError("EndUpdateResource " + exe);
}

void ParseVersion(const std::string& text, DWORD& ms, DWORD& ls) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  char dot1 = 0, dot2 = 0, dot3 = 0;
  std::istringstream in(text);
  if (!(in >> a >> dot1 >> b >> dot2 >> c >> dot3 >> d) || dot1 != '.' || dot2 != '.' || dot3 != '.' || a > 65535 ||
      b > 65535 || c > 65535 || d > 65535)
    throw std::invalid_argument("not a version: " + text);
  ms = (a << 16) | b;
  ls = (c << 16) | d;
}

struct FoundVersion {
  std::vector<unsigned char> bytes;
  WORD language = 0;
};

BOOL CALLBACK TakeLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
  *reinterpret_cast<WORD*>(param) = language;
  // Stops at the first language; if none is listed, the caller's starting value stays.
  return FALSE;
}

FoundVersion LoadVersionResource(const std::string& exe) {
  HMODULE module = ::LoadLibraryExW(win::Wide(exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) win::ThrowLastError("LoadLibraryEx " + exe);
  FoundVersion found;
  ::EnumResourceLanguagesW(module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), TakeLanguage,
                           reinterpret_cast<LONG_PTR>(&found.language));
  HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));
  if (info != nullptr) {
    const auto* data = static_cast<const unsigned char*>(::LockResource(::LoadResource(module, info)));
    // Copied out because the pointer leads into the mapping that FreeLibrary ends.
    found.bytes.assign(data, data + ::SizeofResource(module, info));
  }
  ::FreeLibrary(module);
  if (found.bytes.empty()) throw std::runtime_error("no version resource in " + exe);
  return found;
}

}  // namespace

namespace {

// Upper case: resource names are stored that way.
std::wstring ResourceName(std::string_view name) {
  std::wstring wide_name = win::Wide(std::string(name));
  for (wchar_t& c : wide_name) c = static_cast<wchar_t>(::towupper(c));
  return wide_name;
}

// The language the resource already has, so new bytes replace the old rather
// than sit beside them.
WORD RcDataLanguage(const std::string& exe, const std::wstring& name) {
  // Stays neutral when the resource does not exist yet, which is the case where Replace adds it.
  WORD language = kNeutralLanguage;
  if (HMODULE module = ::LoadLibraryExW(win::Wide(exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    ::EnumResourceLanguagesW(module, MAKEINTRESOURCEW(10), name.c_str(), TakeLanguage,
                             reinterpret_cast<LONG_PTR>(&language));
    ::FreeLibrary(module);
  }
  return language;
}

}  // namespace

void SetRcData(const std::string& exe, std::string_view name, const std::string& bytes) {
  const std::wstring wide_name = ResourceName(name);
  // RcDataLanguage runs as an argument, so its mapping is released before Replace opens the file
  // for update.
  Replace(exe, MAKEINTRESOURCEW(10), wide_name.c_str(), RcDataLanguage(exe, wide_name), bytes.data(),
          static_cast<DWORD>(bytes.size()));
}

void SetFileVersion(const std::string& exe, const std::string& file_version, const std::string& product_version) {
  FoundVersion version = LoadVersionResource(exe);
  const DWORD signature = 0xFEEF04BD;
  std::size_t at = 0;
  // The fixed block sits on a four-byte boundary, so the search steps by 4; the bound leaves room
  // for the whole structure, keeping the copies below inside the buffer.
  for (; at + sizeof(VS_FIXEDFILEINFO) <= version.bytes.size(); at += 4)
    if (std::memcmp(version.bytes.data() + at, &signature, 4) == 0) break;
  if (at + sizeof(VS_FIXEDFILEINFO) > version.bytes.size())
    throw std::runtime_error("no fixed file information in " + exe);
  VS_FIXEDFILEINFO info;
  std::memcpy(&info, version.bytes.data() + at, sizeof info);
  ParseVersion(file_version, info.dwFileVersionMS, info.dwFileVersionLS);
  ParseVersion(product_version, info.dwProductVersionMS, info.dwProductVersionLS);
  std::memcpy(version.bytes.data() + at, &info, sizeof info);
  // Only the fixed numbers changed; any version strings elsewhere in the block keep their old
  // text.
  Replace(exe, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1), version.language, version.bytes.data(),
          static_cast<DWORD>(version.bytes.size()));
}

}  // namespace zandor::test
