// config.ini in a real per-user data folder under Wine, and the ids it holds.
#include <gtest/gtest.h>

#include <objbase.h>

#include <regex>
#include <stdexcept>

#include "core/user_id.h"
#include "engine/user_config.h"
#include "test_support.h"
#include "win/files.h"
#include "win/text.h"

namespace zandor {
namespace {

// regex_match takes the whole text, so exactly 32 lowercase hex digits pass; braces, hyphens or
// capitals fail.
bool IsUserId(const std::string& text) { return std::regex_match(text, std::regex("[0-9a-f]{32}")); }

// What the client sees through the system's own profile functions.
std::wstring ProfileValue(const std::string& file, const wchar_t* section, const wchar_t* key) {
  // A missing key and an empty value both come back as an empty string, and text beyond 255
  // characters is cut.
  wchar_t value[256] = {};
  ::GetPrivateProfileStringW(section, key, L"", value, 256, win::Wide(file).c_str());
  return value;
}

TEST(UserConfig, FirstInstallWritesTheIdTheAreaAndUp) {
  test::TempFolder folder;
  const std::string data_folder = folder.path() + "\\";
  const std::string file = data_folder + "config.ini";

  // With no file to read, a new id is made up and only returned. It becomes lasting when
  // SaveUserConfig writes it, as the second load at the end shows.
  const std::string id = engine::LoadTempUserName(data_folder);
  EXPECT_TRUE(IsUserId(id)) << id;
  EXPECT_FALSE(win::FileExists(file)) << "loading writes nothing";

  std::string area = "160";
  engine::SaveUserConfig(data_folder, id, area);
  EXPECT_EQ(test::ReadFile(file), "[UserConfig]\r\nTempUserName=" + id + "\r\n[Area]\r\nAreaID=160\r\nup=0\r\n");
  EXPECT_EQ(ProfileValue(file, L"UserConfig", L"TempUserName"), win::Wide(id));
  EXPECT_EQ(ProfileValue(file, L"Area", L"AreaID"), L"160");
  EXPECT_EQ(ProfileValue(file, L"Area", L"up"), L"0");
  EXPECT_EQ(area, "160");
  EXPECT_EQ(engine::LoadTempUserName(data_folder), id);
}

TEST(UserConfig, ReinstallLeavesTheFileByteForByte) {
  test::TempFolder folder;
  // Differs from what a first install writes in line ends, section order, spaces around the equals
  // sign and the value of up, so any rewriting would show. The stored id wins over the one passed
  // in, and a non-empty area is not replaced by the file's 7.
  const std::string before = "[Area]\nAreaID=7\nup=1\n[UserConfig]\nTempUserName = 0123456789abcdef0123456789abcdef\n";
  const std::string file = folder.Write("config.ini", before);

  EXPECT_EQ(engine::LoadTempUserName(folder.path()), "0123456789abcdef0123456789abcdef");
  std::string area = "160";
  engine::SaveUserConfig(folder.path(), "ffffffffffffffffffffffffffffffff", area);
  EXPECT_EQ(test::ReadFile(file), before);
  EXPECT_EQ(area, "160");
}

// The file's own bytes stay code page 936 whatever the system's code page.
TEST(UserConfig, EmptyAreaIdIsTakenOverFromTheFile) {
  test::TempFolder folder;
  const std::string area936 = *win::Utf8To936(win::Narrow(L"渠道7"));
  const std::string comment = "; " + *win::Utf8To936(win::Narrow(L"说明")) + "\r\n";
  const std::string file = folder.Write("config.ini", comment + "[Area]\r\nAreaID=" + area936 + "\r\n");

  std::string area;
  // The area is both input and output: empty on entry, it receives the file's bytes, still in code
  // page 936.
  engine::SaveUserConfig(folder.path(), "0123456789abcdef0123456789abcdef", area);
  EXPECT_EQ(area, area936);
  // The missing up line joins the existing [Area] section, and the missing section follows at the
  // end. The comment line stays as it was.
  EXPECT_EQ(test::ReadFile(file), comment + "[Area]\r\nAreaID=" + area936 +
                                      "\r\nup=0\r\n[UserConfig]\r\nTempUserName=0123456789abcdef0123456789abcdef\r\n");
}

TEST(UserConfig, FailuresToWriteAreRaised) {
  std::string area = "160";
  EXPECT_THROW(engine::SaveUserConfig("", "0123456789abcdef0123456789abcdef", area), std::exception)
      << "no data folder: nothing goes to the root of the drive";
  // Loading does not fail without a folder; it falls back to a new id.
  EXPECT_TRUE(IsUserId(engine::LoadTempUserName("")));

  // A folder in the file's place cannot be written as a file.
  test::TempFolder folder;
  ASSERT_TRUE(::CreateDirectoryW(win::Wide(folder.path() + "\\config.ini").c_str(), nullptr));
  EXPECT_THROW(engine::SaveUserConfig(folder.path(), "0123456789abcdef0123456789abcdef", area), std::exception);
}

TEST(UserId, NewIdsDiffer) {
  const std::string first = engine::NewTempUserName();
  const std::string second = engine::NewTempUserName();
  EXPECT_TRUE(IsUserId(first)) << first;
  EXPECT_TRUE(IsUserId(second)) << second;
  EXPECT_NE(first, second);
}

TEST(UserId, GuidTextIsTheSystemsRegistryForm) {
  GUID guid;
  ASSERT_EQ(::CoCreateGuid(&guid), S_OK);
  wchar_t system_text[64];
  // The count includes the terminator: 32 hex digits, 4 hyphens and 2 braces make 38 characters,
  // plus one.
  ASSERT_EQ(::StringFromGUID2(guid, system_text, 64), 39);
  GuidFields fields{guid.Data1, guid.Data2, guid.Data3, {}};
  for (int i = 0; i < 8; ++i) fields.data4[i] = guid.Data4[i];
  EXPECT_EQ(GuidRegistryText(fields), win::Narrow(system_text));
}

}  // namespace
}  // namespace zandor
