/*
 * Queries the system anew on each call, with the structure's size filled in first as the function
 * demands.
 */
#include "win/os_version.h"

namespace zandor::win {

DWORD ReportedMajorVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  return ::GetVersionExA(&info) ? info.dwMajorVersion : 0;
}

}  // namespace zandor::win
