// A region of a file read piece by piece through a small buffer, and the
// installer's own package found after its image in its file.
#include "win/file_region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/package_error.h"
#include "engine/own_package_file.h"
#include "test_support.h"
#include "win/text.h"

namespace zandor {
namespace {

// Every byte of a package source or a region reader, asked for in steps.
template <typename Source>
std::string ReadAll(Source& source, std::size_t step) {
  std::string out;
  while (out.size() < source.size()) {
    const auto piece = source.Read(out.size(), step);
    if (piece.empty()) break;
    EXPECT_LE(piece.size(), step);
    out.append(piece.begin(), piece.end());
  }
  return out;
}

TEST(FileRegion, ReadsTheRegionsBytesInPiecesAndAnywhere) {
  test::TempFolder temp;
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 251);
  const std::string path = temp.Write("file.bin", bytes);
  const win::FileRegion region{win::Wide(path), 1000, 250000};
  const std::string expected = bytes.substr(1000, 250000);
  // Buffers smaller than, equal to and larger than the steps, steps that do
  // not divide the buffer, and one buffer larger than the whole region.
  const struct {
    std::size_t buffer, step;
  } cases[] = {{4096, 4096}, {4096, 1000}, {1000, 4096}, {65536, 7}, {1 << 20, 1 << 18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.buffer) + " / " + std::to_string(c.step));
    win::FileRegionReader reader(region, c.buffer);
    EXPECT_EQ(ReadAll(reader, c.step), expected);
  }

  win::FileRegionReader reader(region, 4096);
  // Anywhere, backwards too, and nothing at or past the end.
  const auto piece = reader.Read(125000, 16);
  EXPECT_EQ(std::string(piece.begin(), piece.end()), expected.substr(125000, 16));
  const auto first = reader.Read(0, 3);
  EXPECT_EQ(std::string(first.begin(), first.end()), expected.substr(0, 3));
  EXPECT_EQ(reader.Read(region.size - 1, 10).size(), 1u);
  EXPECT_TRUE(reader.Read(region.size, 10).empty());

  const win::FileHead head = win::ReadFileHead(win::Wide(path), 4096);
  EXPECT_EQ(head.size, bytes.size());
  EXPECT_EQ(std::string(head.bytes.begin(), head.bytes.end()), bytes.substr(0, 4096));
}

std::string DemoPackage() { return test::ReadFile(test::WinePath(ZANDOR_BUILD_DIR) + "\\demo\\demo_package.bin"); }

TEST(OwnPackageFile, TheInstallerCarriesItsPackageAfterItsImage) {
  const std::string package = DemoPackage();
  const std::string installer = test::ReadFile(test::InstallerProgram());
  engine::OwnPackageFile own = engine::OwnPackageFile::OfInstaller(test::InstallerProgram());
  ASSERT_EQ(own.size(), package.size());
  EXPECT_EQ(ReadAll(own, 100000), package);
  EXPECT_EQ(own.offset(), installer.size() - package.size()) << "an unsigned build ends with the package";

  // The settings text changed with the resource functions, as publishers and
  // these tests do: the package moves along behind the image.
  test::TempFolder temp;
  const std::string changed = temp.Copy(test::InstallerProgram(), "changed.exe");
  test::SetRcData(changed, "SETUP_CONFIG", "[config]\r\nsetupmode=2\r\nareaid=161\r\n" + std::string(9000, ';'));
  engine::OwnPackageFile moved = engine::OwnPackageFile::OfInstaller(changed);
  EXPECT_EQ(ReadAll(moved, 1 << 20), package);
}

TEST(OwnPackageFile, APackageThatDoesNotFitTheFileIsDamaged) {
  test::TempFolder temp;
  const std::string installer = test::ReadFile(test::InstallerProgram());
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"one byte short", installer.substr(0, installer.size() - 1)},
      {"the image alone", installer.substr(0, installer.size() - DemoPackage().size())},
  };
  for (const auto& c : cases) {
    const std::string path = temp.Write(std::string(c.name) + ".exe", c.bytes);
    try {
      engine::OwnPackageFile::OfInstaller(path);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const PackageError& error) {
      EXPECT_NE(std::string(error.what()).find("does not fit"), std::string::npos) << c.name << ": " << error.what();
    }
  }
  // Bytes after the package (a signature, its padding) are not the package's.
  const std::string longer = temp.Write("longer.exe", installer + std::string(8, '\0'));
  engine::OwnPackageFile own = engine::OwnPackageFile::OfInstaller(longer);
  EXPECT_EQ(ReadAll(own, 1 << 20), DemoPackage());

  EXPECT_THROW(engine::OwnPackageFile::OfInstaller(temp.path() + "\\missing.exe"), PackageError);
  EXPECT_THROW(engine::OwnPackageFile(::GetModuleHandleW(nullptr)), PackageError) << "the test program has no record";
}

}  // namespace
}  // namespace zandor
