// MS-DOS packed times.
#include <gtest/gtest.h>

#include "core/dos_time.h"

namespace zandor {
namespace {

TEST(DosTime, PacksAndUnpacksTheListsTimeField) {
  const DosDateTime t{2014, 7, 18, 12, 17, 54};
  // The date fills the high 16 bits and the time the low 16: (2014 - 1980) << 9 | 7 << 5 | 18 is
  // 17650, and 12 << 11 | 17 << 5 | 54 / 2 is 25147, so the value is 17650 x 65536 + 25147.
  EXPECT_EQ(PackDosTime(t), 1156735547u);
  const DosDateTime back = UnpackDosTime(1156735547u);
  EXPECT_EQ(back.year, 2014);
  EXPECT_EQ(back.month, 7);
  EXPECT_EQ(back.day, 18);
  EXPECT_EQ(back.hour, 12);
  EXPECT_EQ(back.minute, 17);
  EXPECT_EQ(back.second, 54);
  EXPECT_TRUE(IsValidDosTime(1156735547u));
  EXPECT_FALSE(IsValidDosTime(0)) << "month 0";
  // February 29 fits the five-bit day field, so packing it succeeds; the validity test has to know
  // that 2015 is no leap year.
  EXPECT_FALSE(IsValidDosTime(PackDosTime({2015, 2, 29, 0, 0, 0})));
  EXPECT_TRUE(IsValidDosTime(PackDosTime({2016, 2, 29, 23, 59, 58})));
}

TEST(DosTime, FromUnixSecondsWithinTheFormatsRange) {
  // 2014-07-18 12:17:54 and 12:17:55 UTC: odd seconds round down.
  EXPECT_EQ(DosTimeFromUnixSeconds(1405685874), 1156735547u);
  EXPECT_EQ(DosTimeFromUnixSeconds(1405685875), 1156735547u);
  EXPECT_EQ(DosTimeFromUnixSeconds(0), PackDosTime({1980, 1, 1, 0, 0, 0}));
  EXPECT_EQ(DosTimeFromUnixSeconds(-5), PackDosTime({1980, 1, 1, 0, 0, 0}));
  EXPECT_EQ(DosTimeFromUnixSeconds(951782400), PackDosTime({2000, 2, 29, 0, 0, 0}));
  // The year field has seven bits, so 1980 + 127 = 2107 is the last year, and 58 the last second
  // in steps of two.
  EXPECT_EQ(DosTimeFromUnixSeconds(std::int64_t{1} << 40), PackDosTime({2107, 12, 31, 23, 59, 58}));
}

}  // namespace
}  // namespace zandor
