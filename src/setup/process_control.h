// Stopping the client's programs before their files are replaced.
#pragma once

#include <string_view>

namespace zandor {

// Requests termination (exit code 0) of every process whose executable
// matches wanted_name by the running check's rule, except this process, and
// returns at once without waiting for them to end. The result is that of the
// last request made: nonzero when it was accepted, 0 when it failed or when
// nothing matched.
int StopProcessByName(std::string_view wanted_name);

}  // namespace zandor
