// The install sequence run for real under Wine, without a window: real
// packages, processes, files, links, registry and reports; the stop flag, the
// progress and the messages are the test's own.
#include "engine/install_sequence.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "core/log_line.h"
#include "core/package_writer.h"
#include "core/shortcut_paths.h"
#include "core/stop_signal.h"
#include "core/texts.h"
#include "environment_override.h"
#include "package_fixture.h"
#include "report_server.h"
#include "setup/exit_codes.h"
#include "test_support.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/shell_folders.h"
#include "win/text.h"
#include "win/wow64_redirection.h"

namespace zandor {
namespace {

using engine::InstallOutcome;
using engine::InstallPhase;

constexpr char kTime2014[] = "1156735547";
constexpr char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zandor";
constexpr char kProduct[] = "SOFTWARE\\zandor";
constexpr char kProtocol[] = "zdtd";

struct Entry {
  std::string path;
  std::string bytes;
  std::string size_field = "";  // empty: the real size
  std::string source = "D:\\pack";
};

std::string ListOf(const std::vector<Entry>& entries) {
  std::string list;
  for (const Entry& e : entries)
    list += e.path + "|" + e.source + "|" + (e.size_field.empty() ? std::to_string(e.bytes.size()) : e.size_field) +
            "|" + kTime2014 + "\r\n";
  return list;
}

std::string PackageOf(const std::vector<Entry>& entries) {
  std::string blob;
  for (const Entry& e : entries) blob += e.bytes;
  return ComposePackage(ListOf(entries), blob);
}

// The demo client and its tip program, so the starts are recorded.
std::vector<Entry> ClientEntries() {
  return {{"zandor.exe", test::ReadFile(test::DemoProgram("zandor.exe"))},
          {"zdtip.exe", test::ReadFile(test::DemoProgram("zdtip.exe"))},
          {"download\\readme.txt", "read me\r\n"}};
}

// A package whose digest is right over bytes that are wrong in the stream.
std::string WithDamagedStream(std::string package) {
  package[package.size() - 6] ^= 0x5A;
  return SealPackage(package.substr(32));
}

std::string WithJunkAfterStream(std::string package) { return SealPackage(package.substr(32) + "junk"); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

const std::vector<InstallPhase> kPhases = {
    InstallPhase::kVerifying,   InstallPhase::kStopping,  InstallPhase::kExtracting, InstallPhase::kLinking,
    InstallPhase::kRegistering, InstallPhase::kReporting, InstallPhase::kLaunching,  InstallPhase::kConfiguring,
    InstallPhase::kPinning,     InstallPhase::kDone};

std::vector<std::string> TemporariesIn(const std::string& folder) {
  std::vector<std::string> found;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW(win::Wide(folder + "\\~zd*.tmp").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  do found.push_back(win::Narrow(data.cFileName));
  while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return found;
}

class InstallSequence : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    install_ = folder_.path() + "\\game";
    appdata_ = folder_.path() + "\\appdata";
    ASSERT_TRUE(win::ForceDirectories(appdata_));
    appdata_override_.emplace("appdata", appdata_);
    demo_log_ = folder_.path() + "\\starts.log";
    demo_log_override_.emplace("ZANDOR_DEMO_LOG", demo_log_);
    quiet_override_.emplace("ZANDOR_DEMO_QUIET", "1");
    desktop_link_ = win::KnownFolder(FOLDERID_Desktop) + "\\Zandor.lnk";
    Reset();
  }

  void TearDown() override {
    Reset();
    ::CoUninitialize();
  }

  void Reset() const {
    ::DeleteFileW(win::Wide(desktop_link_).c_str());
    test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kUninstall);
    test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, kProduct);
    test::DeleteRegistryTree(HKEY_CLASSES_ROOT, kProtocol);
  }

  // Empty package text: an installer that carries no package at all.
  engine::InstallResult Run(const std::string& package, bool hidden) {
    engine::InstallJob job;
    MemoryPackageSource source(reinterpret_cast<const unsigned char*>(package.data()), package.size());
    if (!package.empty()) job.source = &source;
    job.request = {.folder = install_, .area_id = "160", .hidden = hidden, .system_account = system_account_};
    job.user_name = "0123456789abcdef0123456789abcdef";
    job.stop = stop_.get();
    job.phase = [this](InstallPhase phase) {
      LogLine("phase: " + std::string(engine::PhaseText(phase)));
      phases_.push_back(phase);
      entered_[phase] = std::chrono::steady_clock::now();
      if (slow_phase_.first == phase) ::Sleep(slow_phase_.second);
      if (stop_at_ && *stop_at_ == phase) stop_->Set();
      if (on_phase_) on_phase_(phase);
    };
    job.progress = [this](std::uint64_t done, std::uint64_t total) {
      progress_.emplace_back(done, total);
      if (on_progress_) on_progress_(done, total);
    };
    job.ask_unwritten = [this](const std::vector<std::string>& texts) {
      shown_.push_back(texts);
      return retry_ && retry_(texts);
    };
    job.settle_ms = settle_ms_;
    return engine::RunInstallSequence(job);
  }

  // The programs the demo client programs recorded as started: name and
  // argument text (the lines "start<TAB>program<TAB>arguments<TAB>..."),
  // once at least that many are, or when the bound runs out.
  std::vector<std::pair<std::string, std::string>> Starts(std::size_t at_least,
                                                          std::chrono::milliseconds bound = test::kWaitBound) const {
    static constexpr std::string_view kStart = "start\t";
    std::vector<std::pair<std::string, std::string>> starts;
    test::WaitUntil(
        [&] {
          starts.clear();
          if (win::FileExists(demo_log_))
            for (const std::string& line : Lines(test::ReadSharedFile(demo_log_))) {
              if (line.compare(0, kStart.size(), kStart) != 0) continue;
              const std::size_t tab = line.find('\t', kStart.size());
              starts.emplace_back(line.substr(kStart.size(), tab - kStart.size()),
                                  line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
            }
          return starts.size() >= at_least;
        },
        bound);
    return starts;
  }

  // A client program left running, which does not record its start.
  static test::RunningProgram StartStaying(const std::string& name) {
    test::EnvironmentOverride no_log("ZANDOR_DEMO_LOG", std::nullopt);
    return test::RunningProgram(test::DemoProgram(name), "", /*stay=*/true);
  }

  bool InstalledAnything() const {
    return win::DirectoryExists(install_) || win::FileExists(desktop_link_) ||
           test::ReadRegistryValue(HKEY_LOCAL_MACHINE, kProduct, "path").has_value();
  }

  test::TempFolder folder_;
  std::string install_, appdata_, demo_log_, desktop_link_;
  std::optional<test::EnvironmentOverride> appdata_override_, demo_log_override_, quiet_override_;
  std::vector<InstallPhase> phases_;
  // Each question about files not written, and the answer given.
  std::vector<std::vector<std::string>> shown_;
  std::function<bool(const std::vector<std::string>&)> retry_;
  std::optional<InstallPhase> stop_at_;
  std::unique_ptr<StopSignal> stop_ = std::make_unique<StopSignal>();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress_;
  std::function<void(std::uint64_t, std::uint64_t)> on_progress_;
  std::function<void(InstallPhase)> on_phase_;
  DWORD settle_ms_ = 0;
  bool system_account_ = false;
  std::map<InstallPhase, std::chrono::steady_clock::time_point> entered_;
  std::pair<InstallPhase, DWORD> slow_phase_{InstallPhase::kDone, 0};
};

// Hidden runs pin too: the shell notice, the quick-launch link and the pin
// come after the outcome is decided, in every run. The package's own file
// work runs with file-system redirection off; nothing that loads code does.
TEST_F(InstallSequence, HiddenAndVisibleRunsGoThroughTheirStepsInOrder) {
  struct Row {
    bool hidden;
    std::pair<std::string, std::string> started;
  };
  const std::string quick_launch = QuickLaunchFolder(win::KnownFolder(FOLDERID_RoamingAppData));
  ASSERT_TRUE(win::ForceDirectories(quick_launch));
  const std::string quick_link = quick_launch + kClientLinkName;
  for (const Row& row : {Row{true, {"zandor.exe", ""}}, Row{false, {"zdtip.exe", "Zandor"}}}) {
    SCOPED_TRACE(row.hidden ? "hidden" : "visible");
    phases_.clear();
    // A start record of each row's own: the program the last row started
    // may still be writing to its record (its token and its end), which keeps
    // that file from being deleted.
    demo_log_ = folder_.path() + (row.hidden ? "\\starts-hidden.log" : "\\starts-visible.log");
    demo_log_override_.emplace("ZANDOR_DEMO_LOG", demo_log_);
    test::ReportServer server;
    // A client program still running from the install folder's last run.
    test::RunningProgram old_tip = StartStaying("zdtip.exe");
    ::DeleteFileW(win::Wide(quick_link).c_str());
    const win::RedirectionChecks before = win::CountedRedirectionChecks();

    const engine::InstallResult result = Run(PackageOf(ClientEntries()), row.hidden);

    const win::RedirectionChecks after = win::CountedRedirectionChecks();
    EXPECT_EQ(result.outcome, InstallOutcome::kInstalled) << result.error;
    EXPECT_EQ(engine::ExitCodeOf(result.outcome), kExitInstalled);
    EXPECT_EQ(phases_, kPhases);
    EXPECT_TRUE(win::FileExists(quick_link));
    // Links made, programs started; folders made, files staged and committed.
    EXPECT_GE(after.code_loads - before.code_loads, 5u);
    EXPECT_GE(after.file_operations - before.file_operations, 5u);
    EXPECT_EQ(after.misplaced, before.misplaced) << "a call on the wrong side of the redirection scope";
    EXPECT_TRUE(old_tip.WaitForExit(static_cast<DWORD>(test::kWaitBound.count())))
        << "the running tip program was stopped";
    EXPECT_EQ(test::ReadFile(install_ + "\\download\\readme.txt"), "read me\r\n");
    EXPECT_TRUE(win::FileExists(desktop_link_));
    EXPECT_EQ(test::ReadRegistryValue(HKEY_LOCAL_MACHINE, kProduct, "path"), test::TextValue(win::Wide(install_)));
    // The size the uninstall entry states: the package's files, in KiB.
    std::size_t bytes = 0;
    for (const Entry& e : ClientEntries()) bytes += e.bytes.size();
    const DWORD kib = static_cast<DWORD>((bytes + 1023) / 1024);
    EXPECT_EQ(test::ReadRegistryValue(HKEY_LOCAL_MACHINE, kUninstall, "EstimatedSize"),
              (test::RegistryValue{REG_DWORD, std::string(reinterpret_cast<const char*>(&kib), sizeof kib)}));
    const auto requests = server.WaitForRequests(1, static_cast<DWORD>(test::kWaitBound.count()));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("/soft/install?"), std::string::npos) << requests[0];
    EXPECT_EQ(Starts(1), (std::vector<std::pair<std::string, std::string>>{row.started}));
    EXPECT_NE(test::ReadFile(appdata_ + "\\zandor\\config.ini").find("0123456789abcdef0123456789abcdef"),
              std::string::npos);
    EXPECT_TRUE(shown_.empty());
    test::RemoveTree(install_);
  }
}

// A run as the system account (a deployment tool's): the machine-wide steps
// as usual, the links for all users, nothing in the system's own profile (no
// per-user file, config.ini, quick-launch link or pin) and nothing started.
TEST_F(InstallSequence, ASystemAccountRunLinksForAllUsersAndLeavesTheProfileAlone) {
  const std::string menu = win::KnownFolder(FOLDERID_CommonPrograms) + kProductMenuFolderName;
  const std::string public_link = win::KnownFolder(FOLDERID_PublicDesktop) + kClientLinkName;
  const std::string quick_launch = QuickLaunchFolder(win::KnownFolder(FOLDERID_RoamingAppData));
  ASSERT_TRUE(win::ForceDirectories(quick_launch));
  const std::string quick_link = quick_launch + kClientLinkName;
  ::DeleteFileW(win::Wide(quick_link).c_str());
  std::string list = ListOf(ClientEntries());
  std::string blob;
  for (const Entry& e : ClientEntries()) blob += e.bytes;
  list += std::string("skin.cfg|appdata|4|") + kTime2014 + "\r\n";
  blob += "skin";
  system_account_ = true;

  const engine::InstallResult result = Run(ComposePackage(list, blob), /*hidden=*/true);

  EXPECT_EQ(result.outcome, InstallOutcome::kInstalled) << result.error;
  EXPECT_EQ(phases_, kPhases);
  EXPECT_EQ(test::ReadFile(install_ + "\\download\\readme.txt"), "read me\r\n");
  EXPECT_EQ(test::ReadRegistryValue(HKEY_LOCAL_MACHINE, kProduct, "path"), test::TextValue(win::Wide(install_)));
  for (const std::string& link : {menu + "\\" + win::Utf8From936(texts::kStartLinkName),
                                  menu + "\\" + win::Utf8From936(texts::kUninstallLinkName), public_link})
    EXPECT_TRUE(win::FileExists(link)) << link;
  EXPECT_FALSE(win::FileExists(desktop_link_)) << "the system profile's desktop";
  EXPECT_FALSE(win::FileExists(quick_link));
  EXPECT_FALSE(win::DirectoryExists(appdata_ + "\\zandor")) << "no per-user file, no config.ini";
  EXPECT_TRUE(win::FileExists(install_ + "\\Install.log")) << "beside the files that went in";
  // Waits its whole bound for a start that must not come: as long as a
  // start takes on a machine that is not overloaded.
  EXPECT_TRUE(Starts(1, std::chrono::seconds(5)).empty()) << "nothing started";
  for (const std::string& link : {menu + "\\" + win::Utf8From936(texts::kStartLinkName),
                                  menu + "\\" + win::Utf8From936(texts::kUninstallLinkName), public_link})
    ::DeleteFileW(win::Wide(link).c_str());
  ::RemoveDirectoryW(win::Wide(menu).c_str());
  test::RemoveTree(install_);
}

// The settle wait lasts until the programs stopped have ended, and there is
// none when nothing had to be stopped. The settle time here is ten minutes:
// a run that waited it out would outlast the test's time limit.
TEST_F(InstallSequence, TheSettleEndsWhenTheStoppedProgramsHaveEnded) {
  settle_ms_ = 600000;
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running ? "client programs running" : "nothing running");
    std::optional<test::RunningProgram> old_tip, old_client;
    if (running) {
      old_tip.emplace(StartStaying("zdtip.exe"));
      old_client.emplace(StartStaying("zandor.exe"));
    }
    bool ended_before_extracting = false;
    on_phase_ = [&](InstallPhase phase) {
      if (phase == InstallPhase::kExtracting)
        ended_before_extracting = !running || (old_tip->WaitForExit(0) && old_client->WaitForExit(0));
    };
    phases_.clear();
    const engine::InstallResult result = Run(PackageOf(ClientEntries()), /*hidden=*/false);
    on_phase_ = nullptr;

    ASSERT_EQ(result.outcome, InstallOutcome::kInstalled) << result.error;
    EXPECT_EQ(phases_, kPhases);
    EXPECT_TRUE(ended_before_extracting) << "the first write came before the stopped programs had ended";
    test::RemoveTree(install_);
  }
}

// A package whose stream is damaged under a right digest is found while it
// is unpacked (the stream is inflated once, there): by then the client's
// programs were stopped and every file was written beside its target or as
// itself. The run takes all of it back: the earlier install and the per-user
// files byte for byte (times included), no temporary, no new file or folder.
TEST_F(InstallSequence, ADamagedStreamFoundWhileUnpackingLeavesEverythingAsItWas) {
  std::vector<Entry> older = ClientEntries();
  older.push_back({"data\\pack1.pak", test::Bytes(300 * 1024, 1)});
  older.push_back({"user.cfg", "older per-user", "", "appdata"});
  ASSERT_EQ(Run(PackageOf(older), /*hidden=*/true).outcome, InstallOutcome::kInstalled);
  std::vector<Entry> newer = ClientEntries();
  newer.push_back({"data\\pack1.pak", test::Bytes(300 * 1024, 2)});
  newer.push_back({"data\\new\\pack2.pak", test::Bytes(200 * 1024, 3)});
  newer.push_back({"user.cfg", "newer per-user", "", "appdata"});
  newer.push_back({"skins\\new.png", "a new per-user file", "", "appdata"});
  newer.push_back({"new.txt", test::Bytes(100 * 1024, 4)});
  // The stream's last byte (its check value): every file's bytes come out
  // before the fault shows.
  std::string damaged = PackageOf(newer);
  damaged.back() = static_cast<char>(damaged.back() ^ 0x01);
  damaged = SealPackage(damaged.substr(32));
  // Until the run's end: the client the earlier run started, and the tip.
  test::RunningProgram old_tip = StartStaying("zdtip.exe");
  ASSERT_TRUE(Starts(1).size() >= 1);
  const test::FolderSnapshot install_before = test::SnapshotOf(install_);
  const test::FolderSnapshot user_before = test::SnapshotOf(appdata_ + "\\zandor");
  phases_.clear();

  const engine::InstallResult result = Run(damaged, /*hidden=*/true);

  EXPECT_EQ(result.outcome, InstallOutcome::kPackageDamaged);
  EXPECT_EQ(engine::ExitCodeOf(result.outcome), kExitPackageDamaged);
  EXPECT_EQ(result.phase, InstallPhase::kExtracting) << "found while unpacking, not by a pass before";
  EXPECT_TRUE(old_tip.WaitForExit(5000)) << "the programs were stopped before the unpacking";
  EXPECT_EQ(test::SnapshotOf(install_), install_before);
  EXPECT_EQ(test::SnapshotOf(appdata_ + "\\zandor"), user_before);
  EXPECT_EQ(TemporariesIn(install_), std::vector<std::string>{});
  EXPECT_TRUE(shown_.empty());
}

TEST_F(InstallSequence, AStopBetweenStepsEndsTheRunBeforeTheNextStep) {
  const std::vector<InstallPhase> steps(kPhases.begin(), kPhases.end() - 1);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(engine::PhaseText(steps[i]));
    phases_.clear();
    stop_ = std::make_unique<StopSignal>();
    stop_at_ = steps[i];
    Reset();
    test::RemoveTree(install_);
    test::RemoveTree(appdata_ + "\\zandor");
    test::RunningProgram old_tip = StartStaying("zdtip.exe");

    const engine::InstallResult result = Run(PackageOf(ClientEntries()), /*hidden=*/true);

    EXPECT_EQ(result.outcome, InstallOutcome::kCancelled);
    EXPECT_EQ(engine::ExitCodeOf(result.outcome), kExitCancelled);
    EXPECT_EQ(phases_, std::vector<InstallPhase>(steps.begin(), steps.begin() + i + 1));
    const auto ran = [&](InstallPhase step) { return i >= static_cast<std::size_t>(step); };
    EXPECT_EQ(old_tip.Running(), !ran(InstallPhase::kStopping));
    // The extraction sees the flag before its first entry: nothing written.
    EXPECT_EQ(win::FileExists(install_ + "\\Install.log"), ran(InstallPhase::kLinking));
    EXPECT_EQ(win::FileExists(desktop_link_), ran(InstallPhase::kLinking));
    EXPECT_EQ(test::ReadRegistryValue(HKEY_LOCAL_MACHINE, kProduct, "path").has_value(),
              ran(InstallPhase::kRegistering));
    EXPECT_EQ(win::FileExists(appdata_ + "\\zandor\\config.ini"), ran(InstallPhase::kConfiguring));
  }
}

// A stop from another thread during the stopping step ends the run there or
// at the next step, before anything is written (that the stop ends the wait
// itself is the process control's test: a program that is stopped ends at
// once here). One inside a large file ends its writing there: the
// temporaries go, and the earlier install keeps every byte. The bar moves
// inside the file.
TEST_F(InstallSequence, AStopEndsTheSettleWaitAndALargeFileAtOnce) {
  {
    SCOPED_TRACE("settle wait");
    settle_ms_ = 600000;  // ten minutes: never waited out in a test
    test::RunningProgram old_tip = StartStaying("zdtip.exe");
    std::atomic<bool> stopping{false};
    slow_phase_ = {InstallPhase::kDone, 0};
    stop_at_.reset();
    StopSignal* stop = stop_.get();
    std::thread stopper([&] {
      while (!stopping.load()) ::Sleep(1);
      stop->Set();
    });
    on_phase_ = [&](InstallPhase phase) {
      if (phase == InstallPhase::kStopping) stopping = true;
    };
    const engine::InstallResult result = Run(PackageOf(ClientEntries()), true);
    on_phase_ = nullptr;
    stopping = true;  // never left waiting, whatever the run did
    stopper.join();
    EXPECT_EQ(result.outcome, InstallOutcome::kCancelled);
    EXPECT_TRUE(result.phase == InstallPhase::kStopping || result.phase == InstallPhase::kExtracting)
        << engine::PhaseText(result.phase);
    EXPECT_FALSE(win::DirectoryExists(install_)) << "nothing written";
  }
  {
    SCOPED_TRACE("large file");
    settle_ms_ = 0;
    stop_ = std::make_unique<StopSignal>();
    // The earlier install.
    ASSERT_TRUE(win::ForceDirectories(install_));
    win::WriteFileBytes(install_ + "\\big.dat", "the earlier install");
    std::vector<Entry> entries = ClientEntries();
    std::string big(32u << 20, '\0');
    for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);
    entries.push_back({"big.dat", big});
    entries.push_back({"after.txt", "after"});
    const std::uint64_t big_starts = entries[0].bytes.size() + entries[1].bytes.size() + entries[2].bytes.size();
    // Stopped a quarter into the large file.
    on_progress_ = [&](std::uint64_t done, std::uint64_t) {
      if (done > big_starts + big.size() / 4) stop_->Set();
    };
    progress_.clear();
    const engine::InstallResult result = Run(PackageOf(entries), true);
    on_progress_ = nullptr;
    EXPECT_EQ(result.outcome, InstallOutcome::kCancelled);
    EXPECT_EQ(result.phase, InstallPhase::kExtracting);
    ASSERT_FALSE(progress_.empty());
    const auto [last_done, total] = progress_.back();
    EXPECT_GT(last_done, big_starts) << "progress told inside the large file";
    EXPECT_LT(last_done, big_starts + big.size() / 2) << "the writing went on after the stop";
    EXPECT_EQ(total, big_starts + big.size() + 5);
    EXPECT_EQ(test::ReadFile(install_ + "\\big.dat"), "the earlier install");
    EXPECT_EQ(TemporariesIn(install_), std::vector<std::string>{});
    EXPECT_FALSE(win::FileExists(install_ + "\\zandor.exe"));
    test::RemoveTree(install_);
  }
}

TEST_F(InstallSequence, EveryOutcomeHasItsExitCode) {
  const std::string good = PackageOf(ClientEntries());
  std::vector<Entry> too_long = ClientEntries();
  too_long[2].size_field = "100";
  struct Row {
    const char* name;
    std::string package;
    std::function<void()> prepare;
    bool hidden;
    InstallOutcome outcome;
    int exit_code;
    std::size_t failed_files;
    // Where a step failed, or a damaged package was found (kExtracting: while
    // unpacking; any other: by the check before anything is touched).
    InstallPhase failed_in = InstallPhase::kConfiguring;
  };
  const std::vector<Row> rows = {
      {"installed", good, [] {}, true, InstallOutcome::kInstalled, kExitInstalled, 0},
      {"digest wrong", good.substr(0, good.size() - 1), [] {}, true, InstallOutcome::kPackageDamaged,
       kExitPackageDamaged, 0},
      // Found while unpacking: the client was stopped by then.
      {"stream damaged", WithDamagedStream(good), [] {}, true, InstallOutcome::kPackageDamaged, kExitPackageDamaged, 0,
       InstallPhase::kExtracting},
      {"sizes do not add up", PackageOf(too_long), [] {}, true, InstallOutcome::kPackageDamaged, kExitPackageDamaged,
       0},
      {"junk after the stream", WithJunkAfterStream(good), [] {}, true, InstallOutcome::kPackageDamaged,
       kExitPackageDamaged, 0, InstallPhase::kExtracting},
      {"no package", "", [] {}, false, InstallOutcome::kPackageDamaged, kExitPackageDamaged, 0},
      {"sub-folder is a file, hidden", good,
       [this] {
         win::ForceDirectories(install_);
         win::WriteFileBytes(install_ + "\\download", "in the way");
       },
       true, InstallOutcome::kFilesNotWritten, kExitFilesNotWritten, 1},
      {"sub-folder is a file, visible", good,
       [this] {
         win::ForceDirectories(install_);
         win::WriteFileBytes(install_ + "\\download", "in the way");
       },
       false, InstallOutcome::kFilesNotWritten, kExitFilesNotWritten, 1},
      // The three entries fail as they are met; with no file for the install
      // folder nothing is put in place anywhere and the run stops at the
      // extraction: one step error, not a failure per file.
      {"install folder is a file", good, [this] { win::WriteFileBytes(install_, "in the way"); }, false,
       InstallOutcome::kStepFailed, kExitStepFailed, 0, InstallPhase::kExtracting},
      {"a folder where config.ini goes", good,
       [this] {
         test::RemoveTree(appdata_ + "\\zandor");
         win::ForceDirectories(appdata_ + "\\zandor\\config.ini");
       },
       true, InstallOutcome::kStepFailed, kExitStepFailed, 0},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    // A folder of its own per row: a client started by an earlier row may
    // still hold its files.
    install_ = folder_.path() + "\\game" + std::to_string(++number);
    shown_.clear();
    phases_.clear();
    row.prepare();
    test::RunningProgram client = StartStaying("zandor.exe");

    const engine::InstallResult result = Run(row.package, row.hidden);

    EXPECT_EQ(result.outcome, row.outcome) << result.error;
    EXPECT_EQ(engine::ExitCodeOf(result.outcome), row.exit_code);
    EXPECT_EQ(result.failed_files.size(), row.failed_files);
    // A hidden run asks nothing; a visible one asks once about the files it
    // could not write.
    EXPECT_EQ(shown_.size(), !row.hidden && row.failed_files > 0 ? 1u : 0u);
    if (!shown_.empty()) {
      EXPECT_EQ(shown_[0], result.failed_files);
    }
    if (row.outcome == InstallOutcome::kStepFailed) {
      EXPECT_EQ(result.phase, row.failed_in);
      EXPECT_FALSE(result.error.empty());
    }
    if (row.outcome == InstallOutcome::kPackageDamaged) {
      const bool checked_first = row.failed_in != InstallPhase::kExtracting;
      EXPECT_EQ(result.phase, checked_first ? InstallPhase::kVerifying : InstallPhase::kExtracting);
      if (checked_first) {
        EXPECT_TRUE(client.Running()) << "a package found damaged by its check stops nothing";
      }
      EXPECT_FALSE(InstalledAnything());
      EXPECT_FALSE(result.error.empty());
    }
  }
}

// A run over the registered install goes only to the folder that was
// installed to: with a link put in its place (to another program's folder),
// whether the install recorded the folder's final path or (an earlier
// version) did not, it ends with 4 and writes nothing anywhere.
TEST_F(InstallSequence, ARunThroughALinkInPlaceOfTheRegisteredFolderWritesNothing) {
  const std::string package = PackageOf(ClientEntries());
  for (const bool recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "final path recorded" : "no final path recorded");
    ASSERT_EQ(Run(package, true).outcome, InstallOutcome::kInstalled);
    ASSERT_TRUE(test::ReadRegistryValue(HKEY_LOCAL_MACHINE, kProduct, "FinalPath"));
    if (!recorded) win::RegKey::Open(HKEY_LOCAL_MACHINE, kProduct).DeleteValue("FinalPath");
    const std::string other = folder_.path() + "\\other vendor";
    ASSERT_TRUE(win::ForceDirectories(other + "\\download"));
    win::WriteFileBytes(other + "\\zandor.exe", "another vendor's");
    win::WriteFileBytes(other + "\\download\\readme.txt", "another vendor's");
    // Moved aside, as a folder is that a link takes the place of, once the
    // client the run started lets go of it (its working folder).
    bool moved = false;
    for (int i = 0; i < 1000 && !moved; ++i)
      if (!(moved = ::MoveFileW(win::Wide(install_).c_str(), win::Wide(install_ + "-moved").c_str()))) ::Sleep(20);
    ASSERT_TRUE(moved);
    ASSERT_TRUE(test::MakeUnixLink(install_, other));
    const test::FolderSnapshot before = test::SnapshotOf(other);
    phases_.clear();

    const engine::InstallResult result = Run(package, true);

    EXPECT_EQ(engine::ExitCodeOf(result.outcome), kExitStepFailed);
    EXPECT_NE(result.error.find("nothing is written"), std::string::npos) << result.error;
    EXPECT_EQ(test::SnapshotOf(other), before);
    EXPECT_EQ(std::find(phases_.begin(), phases_.end(), InstallPhase::kExtracting), phases_.end());
    ASSERT_TRUE(test::RemoveUnixLink(install_));
    test::RemoveTree(other);
    test::RemoveTree(install_ + "-moved");
    Reset();
  }
}

}  // namespace
}  // namespace zandor
