#include "test_support.h"

#include <windows.h>

#include <stdexcept>

#include "win/error.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/text.h"

namespace zandor::test {

// Expects an absolute path: "/tmp/a" becomes "Z:\tmp\a", while "tmp/a" would become "Z:tmp\a",
// which Windows resolves against the current folder of drive Z.
std::string WinePath(const std::string& unix_path) {
  std::string out = "Z:" + unix_path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::string DemoProgram(const std::string& name) { return WinePath(ZANDOR_DEMO_DIR) + "\\" + name; }

namespace {

// The Unix name of a Windows path (Wine's own export); empty when it has none.
std::string UnixName(const std::string& path) {
  using Call = char*(CDECL*)(const wchar_t*);
  const auto call = reinterpret_cast<Call>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (call == nullptr) return {};
  char* name = call(win::Wide(path).c_str());
  if (name == nullptr) return {};
  std::string text(name);
  ::HeapFree(::GetProcessHeap(), 0, name);
  return text;
}

// Starts a host program (Wine starts Unix programs too). Its handle is no
// waitable process under Wine: the caller waits for what it does.
bool StartHost(const std::string& program, const std::vector<std::string>& arguments) {
  std::wstring command = L"\"" + win::Wide(program) + L"\"";
  for (const std::string& argument : arguments) command += L" \"" + win::Wide(argument) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(win::Wide(WinePath(program)).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    ::Sleep(10);
  }
  return true;
}

bool MakeUnixLink(const std::string& link, const std::string& target) {
  const std::string unix_link = UnixName(link);
  const std::string unix_target = UnixName(target);
  if (unix_link.empty() || unix_target.empty() || !StartHost("/bin/ln", {"-s", unix_target, unix_link})) return false;
  for (int i = 0; i < 1000; ++i) {
    const DWORD attributes = ::GetFileAttributesW(win::Wide(link).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
    ::Sleep(20);
  }
  return false;
}

bool RemoveUnixLink(const std::string& link) {
  const std::string unix_link = UnixName(link);
  if (unix_link.empty() || !StartHost("/bin/rm", {"-f", unix_link})) return false;
  for (int i = 0; i < 1000; ++i) {
    if (::GetFileAttributesW(win::Wide(link).c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    ::Sleep(20);
  }
  return false;
}

std::string InstallerProgram() { return WinePath(ZANDOR_BUILD_DIR) + "\\zandor_setup.exe"; }

TempFolder::TempFolder() {
  wchar_t temp[MAX_PATH];
  const DWORD n = ::GetTempPathW(MAX_PATH, temp);
  static unsigned counter = 0;
  // GetTempPathW ends its result with a backslash, so the name follows directly. The process id
  // keeps parallel test programs apart, the counter two folders made within one clock tick.
  path_ = win::Narrow(std::wstring(temp, n)) + "zdtest_" + std::to_string(::GetCurrentProcessId()) + "_" +
          std::to_string(::GetTickCount()) + "_" + std::to_string(++counter);
  if (!win::ForceDirectories(path_)) throw std::runtime_error("cannot make " + path_);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::string file = path_ + "\\" + name;
  // CREATE_ALWAYS replaces a file of the same name, and share mode 0 keeps others out until the
  // handle is closed.
  HANDLE h =
      ::CreateFileW(win::Wide(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) win::ThrowLastError("create " + file);
  DWORD written = 0;
  // The handle is closed before the result is looked at, so a failed write does not leave the file
  // open and in the way of the folder's removal.
  const BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(h);
  if (!ok) throw std::runtime_error("write " + file);
  return file;
}

std::string TempFolder::Copy(const std::string& from, const std::string& name) const {
  const std::string to = path_ + "\\" + name;
  // FALSE lets the copy overwrite an existing file.
  if (!::CopyFileW(win::Wide(from).c_str(), win::Wide(to).c_str(), FALSE))
    win::ThrowLastError("copy " + from + " to " + to);
  return to;
}

namespace {

// Deletes a folder's contents and the folder, through "\\?\" names so
// paths beyond MAX_PATH are handled whole (the shell's own delete cuts them
// and then works on the wrong folder).
void RemoveTreeLong(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = folder + L"\\" + name;
      // A junction or directory link is not entered, so the contents of the folder it points to
      // stay untouched.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveTreeLong(child);
      } else {
        ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(child.c_str());  // what stays is what the caller's checks see
      }
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(folder.c_str());
}

}  // namespace

void RemoveTree(const std::string& path) {
  // Only a full path with a drive: an empty or relative one would be taken
  // from the working folder, which is the build tree's.
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\')
    throw std::invalid_argument("RemoveTree: not a full path: " + path);
  // Names after "\\?\" reach the file system unparsed, so the path must already use backslashes.
  // The stripping loop stops at the drive's colon at the latest, which the check above has made
  // sure of.
  std::wstring folder = L"\\\\?\\" + win::Wide(path);
  while (folder.back() == L'\\') folder.pop_back();
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  // A tree that is already gone is what the caller wants.
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // The path may also name a single file. Its attributes are reset first because DeleteFileW
  // refuses a read-only file.
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(folder.c_str());
    return;
  }
  RemoveTreeLong(folder);
}

std::string ReadFile(const std::string& path) { return win::ReadFileBytes(path); }

std::string ReadSharedFile(const std::string& path) {
  const win::UniqueHandle file(::CreateFileW(win::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw win::Win32Error("cannot open " + path, ::GetLastError());
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

RunningProgram::RunningProgram(const std::string& exe, const std::string& arguments, bool stay) {
  // The child inherits the variable when it is created, so it is set just around the start. It is
  // process-wide: another program started meanwhile would inherit it too.
  if (stay) ::SetEnvironmentVariableW(L"ZANDOR_DEMO_STAY", L"1");
  // With no application name given, Windows takes the program from the command line, and the
  // quotes keep a path with spaces in one piece. CreateProcessW may write into this buffer, hence
  // a modifiable string.
  std::wstring command = L"\"" + win::Wide(exe) + L"\"";
  if (!arguments.empty()) command += L" " + win::Wide(arguments);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL ok = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  // Saved at once, since clearing the variable may overwrite the last error.
  const DWORD error = ::GetLastError();
  if (stay) ::SetEnvironmentVariableW(L"ZANDOR_DEMO_STAY", nullptr);
  if (!ok) throw win::Win32Error("start " + exe, error);
  ::CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
}

// The null handle left in the source makes its destructor return early, so the process is ended
// and its handle closed by one owner.
RunningProgram::RunningProgram(RunningProgram&& other) noexcept : process_(other.process_), pid_(other.pid_) {
  other.process_ = nullptr;
}

RunningProgram::~RunningProgram() {
  if (process_ == nullptr) return;
  // TerminateProcess only starts the ending, so the wait gives the process up to five seconds to
  // be gone and release its files.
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

// A process that still runs reports STILL_ACTIVE (259), so call this after WaitForExit has
// returned true.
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
  // Without a buffer the call reports just the size. If the value grows before the second call,
  // that one fails and the result is nullopt.
  if (::RegQueryValueExW(key.get(), wname.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  value.bytes.resize(size);
  if (::RegQueryValueExW(key.get(), wname.c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(value.bytes.data()),
                         &size) != ERROR_SUCCESS)
    return std::nullopt;
  value.bytes.resize(size);
  return value;
}

// The stored bytes include the terminator: L"ab" gives 3 units of 2 bytes, 6 bytes in all.
RegistryValue TextValue(const std::wstring& text) {
  const auto* data = reinterpret_cast<const char*>(text.c_str());
  return {REG_SZ, std::string(data, (text.size() + 1) * sizeof(wchar_t))};
}

bool operator==(const RegistryValue& a, const RegistryValue& b) { return a.type == b.type && a.bytes == b.bytes; }

// GoogleTest finds this function by its name and prints values with it when a comparison fails.
void PrintTo(const RegistryValue& value, std::ostream* out) {
  *out << "type " << value.type << ", " << value.bytes.size() << " bytes";
  if (value.type != REG_SZ) return;
  // The division drops an odd last byte, and the loop below copes with text stored with no
  // terminator or with several.
  std::wstring_view text(reinterpret_cast<const wchar_t*>(value.bytes.data()), value.bytes.size() / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
  *out << ": \"" << win::Narrow(text) << "\"";
}

}  // namespace zandor::test
