/*
 * Checks how version numbers are written and ordered, and how a running program's name is matched
 * with a wanted one. The tables hold plain strings and expected results, with no shared state.
 * Text that isn't a proper version still gets a defined order, so the comparison has an answer for
 * damaged input too.
 */
#include <gtest/gtest.h>

#include "core/process_name.h"
#include "core/version_text.h"

namespace zandor {
namespace {

TEST(VersionText, FormatsTheFourFileVersionFields) {
  // Each 32-bit argument holds two fields, high half first: 0x00010002 gives 1.2 and 0x00030004
  // gives 3.4.
  EXPECT_EQ(FormatVersionText(0x00010002, 0x00030004), "1.2.3.4");
  EXPECT_EQ(FormatVersionText(0xFFFF0000, 0x0000FFFF), "65535.0.0.65535");
  EXPECT_EQ(FormatVersionText(0x00010000, 0x00000005), "1.0.0.5");
}

TEST(VersionText, ComparesTheFourFieldsAsNumbers) {
  // installed, package, sign of installed compared with package
  const struct {
    const char* installed;
    const char* package;
    // The result is exactly -1, 0 or 1. A field above 65535, as in 1.0.0.65536, makes the whole
    // text no version, so it ranks below 1.0.0.1.
    int order;
  } cases[] = {
      {"1.0.0.5", "1.0.0.5", 0},
      {"1.0.0.4", "1.0.0.5", -1},
      {"1.0.0.6", "1.0.0.5", 1},
      {"1.0.0.9", "1.0.0.10", -1},
      {"1.0.0.10", "1.0.0.9", 1},
      {"10.0.0.0", "2.0.0.0", 1},
      {"2.0.0.0", "10.0.0.0", -1},
      {"1.2.0.0", "1.10.0.0", -1},
      {"1.0.0.50", "1.0.0.5", 1},
      {"2.0.0.0", "1.65535.65535.65535", 1},  // the first differing field decides
      {"65535.65535.65535.65535", "65535.65535.65535.65534", 1},
      // Not a version: older than any, the same as each other.
      {"0", "0.0.0.0", -1},
      {"0", "1.0.0.5", -1},
      {"", "0", 0},
      {"1.0.0", "1.0.0.1", -1},
      {"1.0.0.5.1", "0.0.0.1", -1},
      {"1.0.0.65536", "1.0.0.1", -1},
      {"1.0.0.-1", "0.0.0.0", -1},
      {"1..0.5", "0.0.0.0", -1},
      {" 1.0.0.5", "0.0.0.0", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareVersionText(c.installed, c.package), c.order) << c.installed << " vs " << c.package;
    // Swapping the arguments must flip the sign, which also tests malformed text on either side.
    EXPECT_EQ(CompareVersionText(c.package, c.installed), -c.order) << c.package << " vs " << c.installed;
  }
}

// A wanted name without a folder is compared with the part after the last backslash; one with a
// folder must equal the whole text. A bare running name therefore never matches a wanted full
// path.
TEST(ProcessName, MatchesFileNameOrWholeTextFoldingAsciiOnly) {
  const struct {
    const char* exe;
    const char* wanted;
    bool match;
  } cases[] = {
      {"zandor.exe", "zandor.exe", true},
      {"ZANDOR.EXE", "zandor.exe", true},
      {"C:\\Games\\Zandor.Exe", "zandor.exe", true},
      {"C:\\Games\\zandor.exe", "c:\\games\\ZANDOR.EXE", true},
      {"zandor.exe", "C:\\Games\\zandor.exe", false},
      {"zandor.exe", "zandor", false},
      {"zandor.exe.bak", "zandor.exe", false},
      {"xzandor.exe", "zandor.exe", false},
      {"élan.exe", "Élan.exe", false},  // only a-z fold
      {"한.exe", "한.EXE", true},
      // After 한 (ED 95 9C) the backslash still ends the folder part.
      {"C:\\Users\\Søren_한\\ZANDOR.exe", "zandor.exe", true},
      {"C:\\Users\\Søren_한\\zandor.exe", "c:\\users\\SØREN_한\\zandor.exe", false},
      {"C:\\Users\\Søren_한\\zandor.exe", "c:\\USERS\\søREN_한\\ZANDOR.EXE", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ProcessNameMatches(c.exe, c.wanted), c.match) << c.exe << " / " << c.wanted;
}

}  // namespace
}  // namespace zandor
