// The error texts the user sees: the system's own description from the wide
// message table, in code page 936, with the code kept as it was.
#include "win/error.h"

#include <gtest/gtest.h>

#include <string>

namespace zandor {
namespace {

TEST(ErrorText, Win32CodesAndHresultsCarryTheSystemsDescriptionAndTheirCode) {
  const win::Win32Error file_error("open x", ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(file_error.code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  const std::string file_text = file_error.what();
  EXPECT_EQ(file_text.rfind("open x: ", 0), 0u) << file_text;
  EXPECT_EQ(file_text.find("error 2"), std::string::npos) << "the system has a text for it: " << file_text;
  EXPECT_NE(file_text.find(" (2)"), std::string::npos) << file_text;

  try {
    win::ThrowIfFailed(E_ACCESSDENIED, "query");
    FAIL() << "a failed HRESULT throws";
  } catch (const win::ComError& error) {
    EXPECT_EQ(error.result(), E_ACCESSDENIED);
    const std::string text = error.what();
    EXPECT_NE(text.find("(0x80070005)"), std::string::npos) << text;
    EXPECT_EQ(text.find("error 0x"), std::string::npos) << "the system has a text for it: " << text;
  }
  EXPECT_NO_THROW(win::ThrowIfFailed(S_FALSE, "a success code is no failure"));
}

}  // namespace
}  // namespace zandor
