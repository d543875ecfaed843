// The names of the files an install writes beside their targets before it
// puts them in place: one pattern, known to the install that writes them and
// to every later run (or uninstall) that removes what a killed one left.
//
//   "~zd" <process id> "-" <run> "-" <number> ".tmp"   (hex, lower case)
//
// The run part is the process's start time: process ids are recycled (Wine
// hands the same small ids to one run after another), so a later run of the
// same id never takes an earlier run's names for its own. Names of the older
// form "~zd" <process id> "-" <number> ".tmp" are of the same pattern.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zandor {

// The start of one run's temporaries: "~zd<pid>-<run>-".
std::wstring TemporaryPrefixOf(std::uint32_t process_id, std::uint64_t run);

// The name of temporary number within a run's prefix.
std::wstring TemporaryNameOf(std::wstring_view prefix, std::uint32_t number);

// True for a name of the pattern above, of any run (exactly: letter case
// counts, and nothing may come before or after).
bool IsTemporaryName(std::wstring_view name);

}  // namespace zandor
