// Stopping the client's programs before their files are replaced.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "win/unique.h"

namespace zandor {

// Requests termination (exit code 0) of every process whose executable
// matches any of wanted_names (ProcessNameMatches), except this process, from
// one walk of the process list, and returns at once without waiting for them
// to end. Returns how many requests were accepted.
int StopProcessesByName(std::initializer_list<std::string_view> wanted_names);

// The same, keeping a handle of every process whose end was accepted: each is
// signalled once that process has ended and let go of its files.
std::vector<win::UniqueHandle> EndProcessesByName(std::initializer_list<std::string_view> wanted_names);

// Waits until every process of ended has ended, at most limit, and ends early
// when stop_asked (looked at every few milliseconds) says so. True when the
// stop ended it.
bool WaitForEnded(const std::vector<win::UniqueHandle>& ended, std::chrono::milliseconds limit,
                  const std::function<bool()>& stop_asked);

// The client's programs that hold its files while they run: what an install
// and an uninstall ask to end before they touch the files; the handles of
// those whose end was accepted.
std::vector<win::UniqueHandle> EndClientProcesses();

}  // namespace zandor
