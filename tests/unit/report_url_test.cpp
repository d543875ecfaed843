// Report URLs: the key order of each event, and values that could change what
// the request says arrive percent-encoded.
#include <gtest/gtest.h>

#include "core/report_url.h"

namespace zandor {
namespace {

// The start report puts pid before softversion, the install report after it. An empty area id
// leaves the key in place with nothing after the equals sign.
TEST(ReportUrl, EachEventHasItsPathAndKeyOrder) {
  const struct {
    int code;
    const char* area_id;
    const char* expected;
  } cases[] = {
      {kStartEvent, "160", "/soft/start?softid=100&tempUser=0123abcd&pid=160&softversion=1.0.0.5"},
      {kInstallEvent, "160", "/soft/install?softid=100&tempUser=0123abcd&softversion=1.0.0.5&pid=160"},
      {kStartEvent, "", "/soft/start?softid=100&tempUser=0123abcd&pid=&softversion=1.0.0.5"},
      {kInstallEvent, "", "/soft/install?softid=100&tempUser=0123abcd&softversion=1.0.0.5&pid="},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReportPathAndQuery(c.code, "0123abcd", "1.0.0.5", c.area_id), c.expected) << c.code;
}

// A code without a report gives an empty string rather than a path with missing parts.
TEST(ReportUrl, OtherCodesHaveNoReport) {
  for (const int code : {0, 20, 23, -21}) EXPECT_EQ(ReportPathAndQuery(code, "u", "1", "160"), "") << code;
}

TEST(ReportUrl, ValuesOutsideTheUnreservedSetArePercentEncoded) {
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"1&pid=9#x", "1%26pid%3D9%23x"},
      {"50%", "50%25"},
      {"a+b/c?d", "a%2Bb%2Fc%3Fd"},
      // "安装" in code page 936: each byte on its own.
      {"\xB0\xB2\xD7\xB0", "%B0%B2%D7%B0"},
      {"", ""},
  };
  // A space becomes %20 and a plus sign %2B, so the two stay distinct. Bytes above 0x7F must be
  // handled as unsigned values to give two hex digits such as %B0.
  for (const auto& c : cases) EXPECT_EQ(PercentEncodeValue(c.value), c.expected) << c.value;
}

TEST(ReportUrl, EveryValueIsEncodedInItsPlace) {
  // Left raw, the & would start a new key named b, and the # would end the query before
  // softversion.
  EXPECT_EQ(ReportPathAndQuery(kStartEvent, "a&b", "1 0", "16#0"),
            "/soft/start?softid=100&tempUser=a%26b&pid=16%230&softversion=1%200");
  // The path and query are already encoded and go in unchanged; encoding them again would turn
  // each % into %25.
  EXPECT_EQ(ReportUrl("reports.example", ReportPathAndQuery(kInstallEvent, "u", "2", "7")),
            "http://reports.example:15577/soft/install?softid=100&tempUser=u&softversion=2&pid=7");
}

}  // namespace
}  // namespace zandor
