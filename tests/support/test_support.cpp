#include "test_support.h"

#include <windows.h>
#include <shellapi.h>

#include <stdexcept>

#include "win/error.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/text.h"

namespace zandor::test {

std::string WinePath(const std::string& unix_path) {
  std::string out = "Z:" + unix_path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::string DemoProgram(const std::string& name) { return WinePath(ZANDOR_DEMO_DIR) + "\\" + name; }

std::string InstallerProgram() { return WinePath(ZANDOR_BUILD_DIR) + "\\zandor_setup.exe"; }

TempFolder::TempFolder() {
  wchar_t temp[MAX_PATH];
  const DWORD n = ::GetTempPathW(MAX_PATH, temp);
  static unsigned counter = 0;
  path_ = win::Narrow(std::wstring(temp, n)) + "zdtest_" + std::to_string(::GetCurrentProcessId()) + "_" +
          std::to_string(::GetTickCount()) + "_" + std::to_string(++counter);
  if (!win::ForceDirectories(path_)) throw std::runtime_error("cannot make " + path_);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::string file = path_ + "\\" + name;
  HANDLE h =
      ::CreateFileW(win::Wide(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) win::ThrowLastError("create " + file);
  DWORD written = 0;
  const BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(h);
  if (!ok) throw std::runtime_error("write " + file);
  return file;
}

std::string TempFolder::Copy(const std::string& from, const std::string& name) const {
  const std::string to = path_ + "\\" + name;
  if (!::CopyFileW(win::Wide(from).c_str(), win::Wide(to).c_str(), FALSE))
    win::ThrowLastError("copy " + from + " to " + to);
  return to;
}

void RemoveTree(const std::string& path) {
  std::wstring from = win::Wide(path);
  from.push_back(L'\0');  // the list of names ends with an empty one
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  // A tree that is already gone is what the caller wants.
  ::SHFileOperationW(&op);
}

std::string ReadFile(const std::string& path) { return win::ReadFileBytes(path); }

RunningProgram::RunningProgram(const std::string& exe, const std::string& arguments, bool stay) {
  if (stay) ::SetEnvironmentVariableW(L"ZANDOR_DEMO_STAY", L"1");
  std::wstring command = L"\"" + win::Wide(exe) + L"\"";
  if (!arguments.empty()) command += L" " + win::Wide(arguments);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL ok = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  const DWORD error = ::GetLastError();
  if (stay) ::SetEnvironmentVariableW(L"ZANDOR_DEMO_STAY", nullptr);
  if (!ok) throw win::Win32Error("start " + exe, error);
  ::CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
}

RunningProgram::RunningProgram(RunningProgram&& other) noexcept : process_(other.process_), pid_(other.pid_) {
  other.process_ = nullptr;
}

RunningProgram::~RunningProgram() {
  if (process_ == nullptr) return;
  if (Running()) {
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, 5000);
  }
  ::CloseHandle(process_);
}

bool RunningProgram::Running() const { return ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool RunningProgram::WaitForExit(DWORD timeout_ms) const {
  return ::WaitForSingleObject(process_, timeout_ms) == WAIT_OBJECT_0;
}

DWORD RunningProgram::ExitCode() const {
  DWORD code = 0;
  ::GetExitCodeProcess(process_, &code);
  return code;
}

void DeleteRegistryTree(HKEY root, const std::string& path) {
  // Absent keys answer ERROR_FILE_NOT_FOUND, which is what the caller wants.
  ::RegDeleteTreeW(root, win::RegistryPath(path).c_str());
  ::RegDeleteKeyW(root, win::RegistryPath(path).c_str());
}

void DeleteRegistryValue(HKEY root, const std::string& path, const std::string& name) {
  // Absent keys and values answer ERROR_FILE_NOT_FOUND, which is what the caller wants.
  ::RegDeleteKeyValueW(root, win::RegistryPath(path).c_str(), win::Wide(name).c_str());
}

std::optional<RegistryValue> ReadRegistryValue(HKEY root, const std::string& path, const std::string& name) {
  const win::RegKey key = win::RegKey::Open(root, path, KEY_READ);
  if (!key) return std::nullopt;
  const std::wstring wname = win::Wide(name);
  RegistryValue value;
  DWORD size = 0;
  if (::RegQueryValueExW(key.get(), wname.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  value.bytes.resize(size);
  if (::RegQueryValueExW(key.get(), wname.c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(value.bytes.data()),
                         &size) != ERROR_SUCCESS)
    return std::nullopt;
  value.bytes.resize(size);
  return value;
}

RegistryValue TextValue(const std::wstring& text) {
  const auto* data = reinterpret_cast<const char*>(text.c_str());
  return {REG_SZ, std::string(data, (text.size() + 1) * sizeof(wchar_t))};
}

bool operator==(const RegistryValue& a, const RegistryValue& b) { return a.type == b.type && a.bytes == b.bytes; }

void PrintTo(const RegistryValue& value, std::ostream* out) {
  *out << "type " << value.type << ", " << value.bytes.size() << " bytes";
  if (value.type != REG_SZ) return;
  std::wstring_view text(reinterpret_cast<const wchar_t*>(value.bytes.data()), value.bytes.size() / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
  *out << ": \"" << win::Narrow(text) << "\"";
}

}  // namespace zandor::test
