// The Run value, read back from Wine's registry.
#include <gtest/gtest.h>

#include "engine/autorun.h"
#include "test_support.h"

namespace zandor {
namespace {

// Calls WriteAutoRun against the current user's Run key and reads the value back, with the fixture
// deleting that value before and after the test.
constexpr char kRun[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class WriteAutoRunTest : public ::testing::Test {
 protected:
  // A run that ended before TearDown may have left the value, and the first check expects none.
  void SetUp() override { test::DeleteRegistryValue(HKEY_CURRENT_USER, kRun, "Zandor"); }
  void TearDown() override { test::DeleteRegistryValue(HKEY_CURRENT_USER, kRun, "Zandor"); }
};

TEST_F(WriteAutoRunTest, WritesTheRunValueOnlyWhenTicked) {
  engine::WriteAutoRun("D:\\Games\\Client", false);
  EXPECT_FALSE(test::ReadRegistryValue(HKEY_CURRENT_USER, kRun, "Zandor"));

  engine::WriteAutoRun("D:\\Games\\Client", true);
  EXPECT_EQ(test::ReadRegistryValue(HKEY_CURRENT_USER, kRun, "Zandor"),
            test::TextValue(L"\"D:\\Games\\Client\\zandor.exe\""));

  // The different folder tells the outcomes apart: a rewrite would show E:\Elsewhere, a deletion
  // no value.
  engine::WriteAutoRun("E:\\Elsewhere", false);
  EXPECT_EQ(test::ReadRegistryValue(HKEY_CURRENT_USER, kRun, "Zandor"),
            test::TextValue(L"\"D:\\Games\\Client\\zandor.exe\""))
      << "an unticked box leaves an earlier value alone";
}

}  // namespace
}  // namespace zandor
