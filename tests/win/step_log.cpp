// The diagnostic lines of the code under test go to the test program's
// standard error, each with its time and thread: a test that hangs or fails
// shows in its output the steps it went through and the last one it reached
// (a failing test's output is shown by CTest). A test that opens a run log
// takes the lines from then on, as the programs do.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/log_line.h"

namespace zandor {
namespace {

void ToStandardError(std::string_view text) {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // One write a line, so the lines of several threads do not interleave.
  char head[48];
  std::snprintf(head, sizeof head, "[step %02u:%02u:%02u.%03u %lu] ", now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds, ::GetCurrentThreadId());
  const std::string line = head + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Before main, on the one thread there is.
const bool kInstalled = [] {
  SetLogLineSink(&ToStandardError);
  return true;
}();

}  // namespace
}  // namespace zandor
