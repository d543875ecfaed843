/*
 * Converts between Unix seconds, calendar dates and packed DOS times. DosTimeFromUnixSeconds
 * clamps its input, splits it into days and time of day, gets the date from CivilFromDays and
 * packs the result. DaysFromCivil is the inverse of CivilFromDays and supplies the clamp's limits.
 */
#include "core/dos_time.h"

#include <algorithm>

namespace zandor {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 to the civil date; the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
  // Years are counted from 1 March, so January and February belong to the year before and a leap
  // day falls at the year's end.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  // March is month 0 here: 1 March gives (0 + 2) / 5 = 0 and 1 January, month 10, gives 1532 / 5 =
  // 306.
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146097 days; 719468 is the count from 0000-03-01 to 1970-01-01.
  return era * 146097 + day_of_era - 719468;
}

DosDateTime CivilFromDays(std::int64_t days) {
  days += 719468;
  // Division truncates towards zero, so negative days are shifted first to round down.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  // Leap days are taken out before dividing by 365. On the era's last day, 146096 - 100 + 4 - 1 =
  // 145999 gives year 399, not 400.
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  DosDateTime t;
  t.day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(year_of_era + era * 400 + (t.month <= 2));
  return t;
}

}  // namespace

std::uint32_t PackDosTime(const DosDateTime& t) {
  // 2024-03-05 gives 44 << 9 | 3 << 5 | 5 = 0x5865. Fields are not masked, so out-of-range values
  // would spill into their neighbours.
  const std::uint32_t date = static_cast<std::uint32_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
  const std::uint32_t time = static_cast<std::uint32_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  return date << 16 | time;
}

DosDateTime UnpackDosTime(std::uint32_t packed) {
  DosDateTime t;
  t.year = 1980 + static_cast<int>(packed >> 25);
  t.month = static_cast<int>(packed >> 21 & 15);
  t.day = static_cast<int>(packed >> 16 & 31);
  t.hour = static_cast<int>(packed >> 11 & 31);
  t.minute = static_cast<int>(packed >> 5 & 63);
  t.second = static_cast<int>(packed & 31) * 2;
  return t;
}

// The bit fields can hold more than a date allows: a month of 15, or seconds of 31 * 2 = 62.
bool IsValidDosTime(std::uint32_t packed) {
  const DosDateTime t = UnpackDosTime(packed);
  return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= DaysInMonth(t.year, t.month) && t.hour < 24 &&
         t.minute < 60 && t.second < 60;
}

std::uint32_t DosTimeFromUnixSeconds(std::int64_t seconds) {
  const std::int64_t first = DaysFromCivil(1980, 1, 1) * 86400;
  const std::int64_t last = DaysFromCivil(2107, 12, 31) * 86400 + 86399;
  seconds = std::clamp(seconds, first, last);
  const std::int64_t days = seconds / 86400;  // never negative after the clamp
  const std::int64_t of_day = seconds % 86400;
  DosDateTime t = CivilFromDays(days);
  t.hour = static_cast<int>(of_day / 3600);
  t.minute = static_cast<int>(of_day / 60 % 60);
  t.second = static_cast<int>(of_day % 60);
  return PackDosTime(t);
}

}  // namespace zandor
