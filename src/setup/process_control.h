// Stopping the client's programs before their files are replaced.
#pragma once

#include <initializer_list>
#include <string_view>

namespace zandor {

// Requests termination (exit code 0) of every process whose executable
// matches wanted_name by the running check's rule, except this process, and
// returns at once without waiting for them to end. The result is that of the
// last request made: nonzero when it was accepted, 0 when it failed or when
// nothing matched.
int StopProcessByName(std::string_view wanted_name);

// The same for several names from one walk of the process list: every
// process matching any of them is asked to end. Returns how many requests
// were accepted.
int StopProcessesByName(std::initializer_list<std::string_view> wanted_names);

// The same for the client's programs that hold its files while they run:
// what an install and an uninstall ask to end before they touch the files.
int StopClientProcesses();

}  // namespace zandor
