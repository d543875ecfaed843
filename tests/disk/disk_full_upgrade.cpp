// An install and an upgrade on a disk too small for them, run by
// disk_full_upgrade.sh: the drive named by ZANDOR_FULL_DRIVE is a small
// tmpfs. The first test runs the whole sequence with a package larger than
// the drive; the next one installs
// an older client there and runs the upgrade into the full disk; the script
// then gives the drive more room and the second test runs the same upgrade
// over the same install.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/disk_space.h"
#include "engine/extract_payload.h"
#include "engine/install_sequence.h"
#include "environment_override.h"
#include "package_fixture.h"
#include "setup/exit_codes.h"
#include "test_support.h"
#include "win/files.h"

namespace zandor {
namespace {

using test::Bytes;
using test::Entry;

std::string InstallFolder() {
  const char* drive = std::getenv("ZANDOR_FULL_DRIVE");
  if (drive == nullptr || *drive == '\0') {
    ADD_FAILURE() << "ZANDOR_FULL_DRIVE is not set: run this program through disk_full_upgrade.sh";
    return {};
  }
  return std::string(drive) + "\\Zandor";
}

// About 600 KB installed, about 1000 KB to come: the two do not fit in 1 MiB.
std::vector<Entry> Client(unsigned seed, std::size_t dll_size, std::size_t exe_size) {
  std::vector<Entry> entries;
  for (unsigned i = 0; i < 4; ++i)
    entries.push_back({"download\\engine" + std::to_string(i) + ".dll", Bytes(dll_size, seed + i)});
  entries.push_back({"zandor.exe", Bytes(exe_size, seed + 9)});
  return entries;
}

std::vector<Entry> Older() { return Client(1, 150 * 1024, 1000); }
std::vector<Entry> Newer() { return Client(20, 250 * 1024, 2000); }

engine::ExtractionResult Extract(const std::string& package, const std::string& install) {
  engine::ExtractionJob job;
  job.package = reinterpret_cast<const unsigned char*>(package.data());
  job.package_size = package.size();
  job.install_path = [install] { return install; };
  job.area_id = "160";
  job.retry_unwritten = [](const std::vector<std::string>& texts) {
    for (const std::string& text : texts) ADD_FAILURE() << "unexpected failure: " << text;
    return false;
  };
  return engine::ExtractPayload(job);
}

// A package larger than the whole drive: the room is checked before anything
// is stopped or written, and the run ends with 4 having touched nothing: no
// folder on the drive, the per-user folder as it was, the client running.
TEST(DiskFull, TooLittleRoomEndsWith4AndTouchesNothing) {
  const std::string install = InstallFolder();
  ASSERT_FALSE(install.empty());
  const std::string small = install + "Small";
  test::TempFolder temp;
  const std::string appdata = temp.path() + "\\appdata";
  ASSERT_TRUE(win::ForceDirectories(appdata + "\\zandor"));
  temp.Write("appdata\\zandor\\user.cfg", "per-user");
  const test::EnvironmentOverride appdata_override("APPDATA", appdata);
  const test::EnvironmentOverride quiet("ZANDOR_DEMO_QUIET", "1");
  const test::FolderSnapshot user_before = test::SnapshotOf(appdata);
  test::RunningProgram client(test::DemoProgram("zandor.exe"), "", /*stay=*/true);

  std::vector<Entry> entries = Client(40, 400 * 1024, 3000);
  entries.push_back({"user.cfg", "newer", "appdata"});
  const std::string package = test::PackageOf(entries);
  engine::InstallJob job;
  job.package = reinterpret_cast<const unsigned char*>(package.data());
  job.package_size = package.size();
  job.request = {.folder = small, .area_id = "160", .hidden = true};
  std::vector<engine::InstallPhase> phases;
  job.phase = [&phases](engine::InstallPhase phase) { phases.push_back(phase); };
  const engine::InstallResult result = engine::RunInstallSequence(job);

  EXPECT_EQ(result.outcome, engine::InstallOutcome::kNotEnoughSpace) << result.error;
  EXPECT_EQ(engine::ExitCodeOf(result.outcome), kExitStepFailed);
  EXPECT_EQ(phases, std::vector<engine::InstallPhase>{engine::InstallPhase::kVerifying});
  EXPECT_GT(result.space_needed, 4u * 400 * 1024);
  EXPECT_LT(result.space_free, result.space_needed);
  EXPECT_EQ(result.short_folder, small);
  EXPECT_FALSE(win::DirectoryExists(small)) << "nothing made on the drive";
  EXPECT_EQ(test::SnapshotOf(appdata), user_before);
  EXPECT_TRUE(client.Running()) << "nothing stopped";
  // What the wizard asks as the player types: the same figures.
  EXPECT_EQ(engine::FreeSpaceFor(small), std::optional<std::uint64_t>(result.space_free));
}

TEST(DiskFull, UpgradeOnAFullDiskLeavesTheEarlierInstall) {
  const std::string install = InstallFolder();
  ASSERT_FALSE(install.empty());
  ASSERT_TRUE(Extract(test::PackageOf(Older()), install).completed) << "the older client fits";
  const test::FolderSnapshot before = test::SnapshotOf(install);

  const std::string newer = test::PackageOf(Newer());
  try {
    Extract(newer, install);
    ADD_FAILURE() << "the upgrade fitted: the drive is not as small as the test needs";
  } catch (const engine::ExtractionWriteError& error) {
    EXPECT_EQ(error.code(), static_cast<DWORD>(ERROR_DISK_FULL)) << error.what();
  }
  EXPECT_EQ(test::SnapshotOf(install), before) << "every earlier file as it was, no temporary left";
  for (const Entry& e : Older()) EXPECT_EQ(test::ReadFile(install + "\\" + e.path), e.bytes) << e.path;
}

TEST(DiskFull, TheSameUpgradeCompletesWithSpace) {
  const std::string install = InstallFolder();
  ASSERT_FALSE(install.empty());
  ASSERT_EQ(test::ReadFile(install + "\\zandor.exe"), Older().back().bytes) << "the older client is there";
  ASSERT_TRUE(Extract(test::PackageOf(Newer()), install).completed);
  for (const Entry& e : Newer()) EXPECT_EQ(test::ReadFile(install + "\\" + e.path), e.bytes) << e.path;
  EXPECT_EQ(test::ReadFile(install + "\\Install.log"), test::LogOf(Newer()));
  EXPECT_EQ(test::SnapshotOf(install).size(), Newer().size() + 2) << "the files, download and the log";
}

}  // namespace
}  // namespace zandor
