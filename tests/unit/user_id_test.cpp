/*
 * Checks the temporary user name from its parts upwards: the time stamp, the registry text of a
 * GUID, then the MD5 of both joined. Fixed times and GUIDs make each result repeatable.
 */
#include <gtest/gtest.h>

#include "core/user_id.h"

namespace zandor {
namespace {

// The stamp is year, month, hour, hour again, minute, second, each but the year padded to two
// digits: 2025 12 23 23 59 58 in the first row.
TEST(UserId, TimeStampRepeatsTheHourAndLeavesOutTheDay) {
  const struct {
    LocalTime time;
    const char* stamp;
  } cases[] = {
      {{2025, 12, 31, 23, 59, 58}, "20251223235958"},
      {{2024, 3, 15, 9, 7, 5}, "20240309090705"},
      {{2024, 3, 1, 9, 7, 5}, "20240309090705"},  // another day, the same stamp
      {{2000, 1, 1, 0, 0, 0}, "20000100000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(UserIdTimeStamp(c.time), c.stamp);
}

TEST(UserId, GuidTextIsTheUpperCaseRegistryForm) {
  // Short values show the zero padding: 0xBC becomes 00BC. The first two array bytes form the
  // fourth group, the other six the last.
  const GuidFields guid{0x0000000A, 0xBC, 0xdef0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
  EXPECT_EQ(GuidRegistryText(guid), "{0000000A-00BC-DEF0-0123-456789ABCDEF}");
  const GuidFields ones{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  EXPECT_EQ(GuidRegistryText(ones), "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
}

// The id is the MD5 of exactly the 52 bytes: registry text, then stamp.
TEST(UserId, IsTheMd5OfTheGuidTextFollowedByTheStamp) {
  const GuidFields guid{0x0000000A, 0xBC, 0xdef0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
  EXPECT_EQ(MakeTempUserName(guid, {2025, 12, 31, 23, 59, 58}), "70a858af3349e3ae4fc8caee7530104e");
}

}  // namespace
}  // namespace zandor
