/*
 * Formats a GUID and a local time as fixed-width text, joins them in that order and hashes the
 * result. The hash depends on every character, so a change to a width, letter case or the order
 * changes the ids.
 */
#include "core/user_id.h"

#include <cstdio>

#include "core/md5.h"

namespace zandor {

std::string UserIdTimeStamp(const LocalTime& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", time.year, time.month, time.hour, time.hour, time.minute,
                time.second);
  return text;
}

std::string GuidRegistryText(const GuidFields& guid) {
  const auto& d = guid.data4;
  char text[64];
  // The first two bytes of data4 form the fourth group and the other six the last; zero padding
  // keeps the width, so a data1 of 0x1A prints as "0000001A".
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.data1), static_cast<unsigned>(guid.data2), static_cast<unsigned>(guid.data3),
                d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
  return text;
}

std::string MakeTempUserName(const GuidFields& guid, const LocalTime& time) {
  return MD5ToHex(MD5OfText(GuidRegistryText(guid) + UserIdTimeStamp(time)));
}

}  // namespace zandor
