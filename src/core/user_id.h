// The anonymous user id: the MD5 of a fresh GUID's registry text followed by
// a time stamp, as 32 lower-case hex characters. The pieces are pure so the
// exact texts the product has always produced can be checked anywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zandor {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31; not part of the time stamp
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;
};

// The fields of a GUID as COM lays them out.
struct GuidFields {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
};

// 14 digits: year (4), month, hour, the same hour again, minute, second (2
// each). The day never occurs: that is the stamp the id has always carried.
std::string UserIdTimeStamp(const LocalTime& time);

// The 38-character registry form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// upper-case hex.
std::string GuidRegistryText(const GuidFields& guid);

// MD5 hex of GuidRegistryText(guid) followed by UserIdTimeStamp(time).
std::string MakeTempUserName(const GuidFields& guid, const LocalTime& time);

}  // namespace zandor
