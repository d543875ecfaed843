// Stopping the client's programs before their files are replaced.
#pragma once

#include <initializer_list>
#include <string_view>

namespace zandor {

// Requests termination (exit code 0) of every process whose executable
// matches any of wanted_names (ProcessNameMatches), except this process, from
// one walk of the process list, and returns at once without waiting for them
// to end. Returns how many requests were accepted.
int StopProcessesByName(std::initializer_list<std::string_view> wanted_names);

// The same for the client's programs that hold its files while they run:
// what an install and an uninstall ask to end before they touch the files.
int StopClientProcesses();

}  // namespace zandor
