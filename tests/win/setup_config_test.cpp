// Reading the settings resource of the running program.
#include <gtest/gtest.h>

#include <string>

#include "setup/settings.h"

namespace zandor {
namespace {

TEST(ReadSetupConfig, AProgramWithoutTheSettingsResourceFailsWithAClearError) {
  // The test program carries no SETUP_CONFIG resource.
  GameInfo = TGameQzInfo{"x", "y"};
  try {
    ReadSetupConfig();
    FAIL() << "reading a missing settings resource must fail";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("setup_config"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace zandor
