#include "setup/run_log.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "core/log_line.h"
#include "win/error.h"
#include "win/text.h"

namespace zandor::run_log {

namespace {

using Clock = std::chrono::steady_clock;

struct Log {
  std::mutex lock;
  HANDLE file = INVALID_HANDLE_VALUE;
  std::string path;
  // The phases begun and not yet ended, with their start.
  std::vector<std::pair<std::string, Clock::time_point>> phases;
};

Log& TheLog() {
  // Never destroyed: threads may log while the process ends.
  static Log* log = new Log;
  return *log;
}

std::string TimeOfDay() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

// Straight to the file: nothing waits in a buffer of ours. A text of
// several lines becomes as many entries, each with its time.
void WriteLocked(Log& log, std::string_view text) {
  const std::string time = TimeOfDay();
  std::string lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() || lines.empty()) lines += time + "  " + std::string(line) + "\r\n";
    start = end + 1;
  }
  DWORD written = 0;
  ::WriteFile(log.file, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
}

void Sink(std::string_view text) { Line(text); }

// The temporary folder meant for elevated programs (GetTempPath2W, on
// systems that have it), else the usual one.
std::wstring TemporaryFolder() {
  using TempPath2 = DWORD(WINAPI*)(DWORD, LPWSTR);
  const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W");
  // Through the generic function type, the one cast the compiler takes as
  // deliberate.
  const auto temp_path2 = reinterpret_cast<TempPath2>(reinterpret_cast<void (*)()>(found));
  std::wstring folder(MAX_PATH + 1, L'\0');
  DWORD length = temp_path2 != nullptr ? temp_path2(static_cast<DWORD>(folder.size()), folder.data())
                                       : ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length > folder.size()) return {};
  folder.resize(length);
  return folder;
}

std::wstring FullPath(const std::wstring& file) {
  const DWORD size = ::GetFullPathNameW(file.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(file.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return full;
}

HANDLE Create(const std::wstring& path, DWORD disposition) {
  // Readers are welcome while the run goes on; no other writer gets in.
  return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

std::string OpenLocked(Log& log, std::string_view file, std::string_view program) {
  if (log.file != INVALID_HANDLE_VALUE) return log.path;
  std::wstring path;
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (!file.empty()) {
    path = FullPath(win::Wide(file));
    if (!path.empty()) handle = Create(path, CREATE_ALWAYS);
  } else {
    const std::wstring folder = TemporaryFolder();
    if (folder.empty()) return {};
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    // A name of our own: never over a file that exists, whoever made it.
    for (int n = 0; n < 100 && handle == INVALID_HANDLE_VALUE; ++n) {
      wchar_t name[96];
      std::swprintf(name, 96, L"%ls-%04u%02u%02u-%02u%02u%02u-%lu%ls", win::Wide(program).c_str(), now.wYear,
                    now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, ::GetCurrentProcessId(),
                    n == 0 ? L".log" : (L"-" + std::to_wstring(n) + L".log").c_str());
      path = folder + name;
      handle = Create(path, CREATE_NEW);
      if (handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
  }
  if (handle == INVALID_HANDLE_VALUE) return {};
  log.file = handle;
  log.path = win::Narrow(path);
  // The mark tells an editor the text is UTF-8.
  DWORD written = 0;
  ::WriteFile(log.file, "\xEF\xBB\xBF", 3, &written, nullptr);
  SetLogLineSink(&Sink);
  return log.path;
}

}  // namespace

std::string Open(std::string_view file, std::string_view program) {
  Log& log = TheLog();
  const std::lock_guard<std::mutex> hold(log.lock);
  return OpenLocked(log, file, program);
}

std::string Path() {
  Log& log = TheLog();
  const std::lock_guard<std::mutex> hold(log.lock);
  return log.path;
}

std::string OpenedOrMade(std::string_view program) {
  Log& log = TheLog();
  const std::lock_guard<std::mutex> hold(log.lock);
  const bool made = log.file == INVALID_HANDLE_VALUE;
  const std::string path = OpenLocked(log, {}, program);
  if (made && !path.empty()) WriteLocked(log, "log opened for a failure (no /LOG given)");
  return path;
}

void Line(std::string_view text) {
  Log& log = TheLog();
  const std::lock_guard<std::mutex> hold(log.lock);
  if (log.file != INVALID_HANDLE_VALUE) WriteLocked(log, text);
}

void PhaseStart(std::string_view phase) {
  Log& log = TheLog();
  const std::lock_guard<std::mutex> hold(log.lock);
  if (log.file == INVALID_HANDLE_VALUE) return;
  log.phases.emplace_back(std::string(phase), Clock::now());
  WriteLocked(log, "phase " + std::string(phase) + " begins");
}

void PhaseEnd(std::string_view phase) {
  Log& log = TheLog();
  const std::lock_guard<std::mutex> hold(log.lock);
  if (log.file == INVALID_HANDLE_VALUE) return;
  for (auto it = log.phases.rbegin(); it != log.phases.rend(); ++it) {
    if (it->first != phase) continue;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - it->second).count();
    log.phases.erase(std::next(it).base());
    WriteLocked(log, "phase " + std::string(phase) + " ends after " + std::to_string(ms) + " ms");
    return;
  }
  WriteLocked(log, "phase " + std::string(phase) + " ends");
}

void Failure(std::string_view step, DWORD code) {
  Line("failed: " + std::string(step) + ": error " + std::to_string(code) + ": " + win::SystemErrorText(code));
}

void Failure(std::string_view step, std::string_view what) {
  Line("failed: " + std::string(step) + ": " + std::string(what));
}

void ExitCode(int code) { Line("exit code " + std::to_string(code)); }

}  // namespace zandor::run_log
