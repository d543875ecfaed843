// The Windows build of mkpayload: wide names in, code page 936 names out,
// and the package unpacks with the installer's own extraction.
#include <gtest/gtest.h>

#include "engine/extract_payload.h"
#include "test_support.h"
#include "win/files.h"
#include "win/text.h"
#include "win/unique.h"

namespace zandor {
namespace {

// Starts the built mkpayload.exe as a child process and judges it by its exit code and by the
// package it leaves. One test packs a folder, has the tool check the package, then unpacks it
// inside the test process and compares the files and the log. The other gives the tool a name it
// must refuse.
std::string Mkpayload() { return test::WinePath(ZANDOR_BUILD_DIR) + "\\mkpayload.exe"; }

// A run longer than 60 seconds records a failure but does not end the test, since EXPECT_TRUE goes
// on to the exit code.
DWORD RunMkpayload(const std::string& arguments) {
  test::RunningProgram program(Mkpayload(), arguments, false);
  EXPECT_TRUE(program.WaitForExit(60000));
  return program.ExitCode();
}

TEST(MkpayloadWindows, PacksWideNamesAsCodePage936AndTheyUnpack) {
  test::TempFolder temp;
  const std::string client = temp.path() + "\\client";
  ASSERT_TRUE(win::ForceDirectories(client + "\\download"));
  const std::string notes = "说明.txt";
  const std::string notes936 = "\xCB\xB5\xC3\xF7.txt";  // the list holds the name in code page 936
  temp.Write("client\\" + notes, "notes");
  temp.Write("client\\download\\a.dll", std::string(5000, 'a'));
  const std::string package = temp.path() + "\\client.pkg";
  ASSERT_EQ(RunMkpayload("-o \"" + package + "\" \"" + client + "\""), 0u);
  ASSERT_EQ(RunMkpayload("--check \"" + package + "\""), 0u);

  const std::string bytes = test::ReadFile(package);
  engine::ExtractionJob job;
  job.package = reinterpret_cast<const unsigned char*>(bytes.data());
  job.package_size = bytes.size();
  const std::string install = temp.path() + "\\install";
  job.install_path = [install] { return install; };
  job.retry_unwritten = [](const std::vector<std::string>& texts) {
    for (const std::string& text : texts) ADD_FAILURE() << text;
    return false;
  };
  ASSERT_TRUE(engine::ExtractPayload(job).completed);
  EXPECT_EQ(test::ReadFile(install + "\\" + notes), "notes");
  EXPECT_EQ(test::ReadFile(install + "\\download\\a.dll"), std::string(5000, 'a'));
  EXPECT_EQ(test::ReadFile(install + "\\Install.log"), "download\\a.dll\r\n" + notes936 + "\r\n");
}

TEST(MkpayloadWindows, RefusesANameWithoutACodePage936Form) {
  test::TempFolder temp;
  const std::string client = temp.path() + "\\client";
  ASSERT_TRUE(win::ForceDirectories(client));
  // U+1F3AE, a character code page 936 does not have.
  const std::wstring name = win::Wide(client) + L"\\\xD83C\xDFAE.txt";
  win::UniqueHandle file(
      ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  // The file was opened with share mode 0. Left open, it could not be read by the tool, and exit
  // code 1 might come from that instead of the name.
  file.reset();
  const std::string package = temp.path() + "\\client.pkg";
  EXPECT_EQ(RunMkpayload("-o \"" + package + "\" \"" + client + "\""), 1u);
  EXPECT_FALSE(win::FileExists(package));
}

}  // namespace
}  // namespace zandor
