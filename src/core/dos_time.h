// MS-DOS packed dates and times, the time field of a package's file list:
// date in the upper 16 bits (year - 1980 in 15-9, month 8-5, day 4-0), time
// in the lower (hour 15-11, minute 10-5, seconds / 2 in 4-0).
#pragma once

#include <cstdint>

namespace zandor {

struct DosDateTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Odd seconds round down: the format counts in steps of two.
std::uint32_t PackDosTime(const DosDateTime& t);
DosDateTime UnpackDosTime(std::uint32_t packed);

// A real calendar date and time of day.
bool IsValidDosTime(std::uint32_t packed);

// The date and time of seconds since 1970-01-01 00:00:00 (UTC on the packing
// machine), kept within what the format holds: 1980-01-01 00:00:00 to
// 2107-12-31 23:59:58.
std::uint32_t DosTimeFromUnixSeconds(std::int64_t seconds);

}  // namespace zandor
