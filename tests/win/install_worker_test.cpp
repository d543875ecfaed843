// The install on its worker thread, told to a window of the test's thread:
// the phase, the progress and the end arrive as messages, and a run waiting
// for the window's answer is stopped and waited for without hanging.
#include "wizard/install_worker.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/package_source.h"
#include "core/package_writer.h"
#include "environment_override.h"
#include "test_support.h"
#include "win/files.h"
#include "win/shell_folders.h"
#include "win/text.h"

namespace zandor {
namespace {

using ui::InstallWorker;

// A message-only window that records what the worker tells it; a file that
// could not be written is answered at once unless the test holds it.
struct Listener {
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<Listener*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message >= InstallWorker::kPhaseMessage && message <= InstallWorker::kEndMessage) {
      self->messages.push_back(message);
      if (message == InstallWorker::kPhaseMessage) self->phases.push_back(static_cast<engine::InstallPhase>(wparam));
      // Told per step: the percent, in the step of the phase message before it.
      if (message == InstallWorker::kProgressMessage)
        self->progress.push_back(
            {self->phases.empty() ? engine::InstallPhase::kDone : self->phases.back(), static_cast<int>(wparam)});
      if (message == InstallWorker::kFailureMessage)
        for (const std::string& text : *reinterpret_cast<const std::vector<std::string>*>(lparam))
          self->failures.push_back(text);
      return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  Listener() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"InstallWorkerTestListener";
    ::RegisterClassW(&wc);
    window = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~Listener() { ::DestroyWindow(window); }

  // Handles messages until the worker's end arrives.
  void RunUntilEnd() {
    MSG msg;
    while (std::find(messages.begin(), messages.end(), InstallWorker::kEndMessage) == messages.end() &&
           ::GetMessageW(&msg, nullptr, 0, 0) > 0)
      ::DispatchMessageW(&msg);
  }

  struct Told {
    engine::InstallPhase phase;
    int percent;
  };

  HWND window = nullptr;
  std::vector<UINT> messages;
  std::vector<Told> progress;
  std::vector<engine::InstallPhase> phases;
  std::vector<std::string> failures;
};

// The package in pieces of a few KiB, as a file is read. The first read past
// the middle of the package, in each pass over it, waits out the pacer's
// interval: by then the run is inside the large file (or still verifying),
// so the next step of its progress is one the pacer lets through, whatever
// the machine's speed.
class PausingSource final : public PackageSource {
 public:
  explicit PausingSource(const std::string& package)
      : data_(reinterpret_cast<const unsigned char*>(package.data())), size_(package.size()) {}

  std::uint64_t size() const override { return size_; }
  std::span<const unsigned char> Read(std::uint64_t offset, std::size_t length) override {
    if (offset >= size_) return {};
    if (offset < last_offset_) paused_ = false;  // a new pass
    last_offset_ = offset;
    if (!paused_ && offset >= size_ / 2) {
      paused_ = true;
      ::Sleep(static_cast<DWORD>(2 * InstallWorker::kProgressInterval.count()));
    }
    return {data_ + offset, std::min<std::size_t>({length, static_cast<std::size_t>(size_ - offset), 4096})};
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::uint64_t last_offset_ = 0;
  bool paused_ = false;
};

std::string PackageOf(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string list;
  std::string blob;
  for (const auto& [path, bytes] : files) {
    list += path + "|D:\\pack|" + std::to_string(bytes.size()) + "|1156735547\r\n";
    blob += bytes;
  }
  return ComposePackage(list, blob);
}

class InstallWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = folder_.path() + "\\game";
    appdata_.emplace("appdata", folder_.path() + "\\appdata");
    quiet_.emplace("ZANDOR_DEMO_QUIET", "1");
  }

  // What a whole install leaves outside the test's folder.
  void TearDown() override {
    ::DeleteFileW(win::Wide(win::KnownFolder(FOLDERID_Desktop) + "\\Zandor.lnk").c_str());
    test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zandor");
    test::DeleteRegistryTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\zandor");
    test::DeleteRegistryTree(HKEY_CLASSES_ROOT, "zdtd");
  }

  engine::InstallJob JobFor(const std::string& package) {
    engine::InstallJob job;
    job.source = &source_.emplace(reinterpret_cast<const unsigned char*>(package.data()), package.size());
    job.request = {.folder = install_, .area_id = "160", .hidden = false};
    job.user_name = "0123456789abcdef0123456789abcdef";
    job.settle_ms = 0;
    return job;
  }

  test::TempFolder folder_;
  std::string install_;
  std::optional<test::EnvironmentOverride> appdata_, quiet_;
  std::optional<MemoryPackageSource> source_;
};

TEST_F(InstallWorkerTest, TellsTheWindowItsPhasesProgressAndEnd) {
  Listener listener;
  std::string large(24u << 20, 'x');
  for (std::size_t i = 0; i < large.size(); i += 997) large[i] = static_cast<char>(i);
  const std::string package = PackageOf({{"readme.txt", "read me"}, {"large.dat", large}});
  InstallWorker worker;
  engine::InstallJob job = JobFor(package);
  worker.Start(listener.window, std::move(job), std::make_unique<PausingSource>(package));
  listener.RunUntilEnd();
  worker.Wait();

  EXPECT_EQ(worker.Result().outcome, engine::InstallOutcome::kInstalled) << worker.Result().error;
  ASSERT_FALSE(listener.phases.empty());
  EXPECT_EQ(listener.phases.front(), engine::InstallPhase::kVerifying);
  EXPECT_EQ(listener.phases.back(), engine::InstallPhase::kDone);
  EXPECT_EQ(listener.messages.back(), InstallWorker::kEndMessage);
  // The package's check and the unpacking count bytes of their own: each
  // step's percents rise to 100, and the unpacking's pass through the large
  // file.
  for (const engine::InstallPhase phase : {engine::InstallPhase::kVerifying, engine::InstallPhase::kExtracting}) {
    SCOPED_TRACE(engine::PhaseText(phase));
    std::vector<Listener::Told> told;
    std::copy_if(listener.progress.begin(), listener.progress.end(), std::back_inserter(told),
                 [phase](const Listener::Told& t) { return t.phase == phase; });
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end(),
                               [](const Listener::Told& a, const Listener::Told& b) { return a.percent < b.percent; }));
    EXPECT_EQ(told.back().percent, 100);
  }
  EXPECT_TRUE(std::any_of(listener.progress.begin(), listener.progress.end(), [](const Listener::Told& t) {
    return t.phase == engine::InstallPhase::kExtracting && t.percent > 0 && t.percent < 100;
  }));
  EXPECT_TRUE(std::none_of(listener.progress.begin(), listener.progress.end(), [](const Listener::Told& t) {
    return t.phase != engine::InstallPhase::kVerifying && t.phase != engine::InstallPhase::kExtracting;
  })) << "only the steps that move bytes count them";
  EXPECT_EQ(test::ReadFile(install_ + "\\large.dat").size(), large.size());
}

// What the installing view shows comes from the sequence's own counts: the
// package's bytes read while it is checked (in pieces, as a file is read),
// the inflated ones while it is unpacked, and none in the other steps.
TEST_F(InstallWorkerTest, TheSequenceCountsThePackagesBytesWhileCheckingAndTheInflatedOnesWhileUnpacking) {
  // The links are made through COM, as on the worker's thread.
  ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  // Bytes that do not compress, so the package is as large as its files.
  std::string large(3u << 20, '\0');
  std::uint32_t seed = 12345;
  for (char& c : large) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  const std::string package = PackageOf({{"readme.txt", "read me"}, {"large.dat", large}});
  PausingSource source(package);
  engine::InstallJob job = JobFor(package);
  job.source = &source;
  struct Count {
    engine::InstallPhase phase;
    std::uint64_t done, total;
  };
  std::vector<Count> counts;
  engine::InstallPhase phase = engine::InstallPhase::kDone;
  job.phase = [&phase](engine::InstallPhase begun) { phase = begun; };
  job.progress = [&](std::uint64_t done, std::uint64_t total) { counts.push_back({phase, done, total}); };
  const engine::InstallResult result = engine::RunInstallSequence(job);
  ASSERT_EQ(result.outcome, engine::InstallOutcome::kInstalled) << result.error;

  for (const auto& [step, total] : {std::pair{engine::InstallPhase::kVerifying, std::uint64_t{package.size()}},
                                    std::pair{engine::InstallPhase::kExtracting, std::uint64_t{large.size() + 7}}}) {
    SCOPED_TRACE(engine::PhaseText(step));
    std::vector<std::uint64_t> done;
    for (const Count& c : counts)
      if (c.phase == step) {
        EXPECT_EQ(c.total, total);
        done.push_back(c.done);
      }
    ASSERT_GT(done.size(), 2u) << "told as it goes, not once at the end";
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), total);
  }
  EXPECT_TRUE(std::all_of(counts.begin(), counts.end(), [](const Count& c) {
    return c.phase == engine::InstallPhase::kVerifying || c.phase == engine::InstallPhase::kExtracting;
  }));
}

// The run waits in a sent message for the window's answer (the files that
// could not be written, asked about once the others went in) when the window
// is closed: the stop and the wait answer it, and the run ends cancelled,
// its install marked for the next run to complete.
TEST_F(InstallWorkerTest, AStopWhileTheRunWaitsForAnAnswerEndsItWithoutHanging) {
  Listener listener;
  ASSERT_TRUE(win::ForceDirectories(install_));
  win::WriteFileBytes(install_ + "\\sub", "a file where a folder goes");
  const std::string package = PackageOf({{"a.txt", "first"}, {"sub\\b.txt", "below a file"}, {"c.txt", "last"}});
  InstallWorker worker;
  worker.Start(listener.window, JobFor(package), nullptr);
  // Until the run is blocked in its message to this thread.
  for (int i = 0; i < 30000 && HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) == 0; ++i) ::Sleep(1);
  ASSERT_NE(HIWORD(::GetQueueStatus(QS_SENDMESSAGE)), 0) << "the run never asked the window";
  worker.Stop();
  worker.Wait();

  EXPECT_EQ(worker.Result().outcome, engine::InstallOutcome::kCancelled);
  EXPECT_EQ(listener.failures.size(), 1u) << "the message was delivered while waiting";
  EXPECT_EQ(test::ReadFile(install_ + "\\a.txt"), "first");
  EXPECT_TRUE(win::FileExists(install_ + "\\Install.incomplete"));
  EXPECT_EQ(test::ReadFile(install_ + "\\sub"), "a file where a folder goes");
}

}  // namespace
}  // namespace zandor
