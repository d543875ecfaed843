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
      if (message == InstallWorker::kProgressMessage) self->percents.push_back(static_cast<int>(wparam));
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

  HWND window = nullptr;
  std::vector<UINT> messages;
  std::vector<engine::InstallPhase> phases;
  std::vector<int> percents;
  std::vector<std::string> failures;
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

  engine::InstallJob JobFor(const std::string& package) const {
    engine::InstallJob job;
    job.package = reinterpret_cast<const unsigned char*>(package.data());
    job.package_size = package.size();
    job.request = {.folder = install_, .area_id = "160", .hidden = false};
    job.user_name = "0123456789abcdef0123456789abcdef";
    job.settle_ms = 0;
    return job;
  }

  test::TempFolder folder_;
  std::string install_;
  std::optional<test::EnvironmentOverride> appdata_, quiet_;
};

TEST_F(InstallWorkerTest, TellsTheWindowItsPhasesProgressAndEnd) {
  Listener listener;
  // Large enough for the bar to move inside the file, in a few steps only.
  std::string large(24u << 20, 'x');
  for (std::size_t i = 0; i < large.size(); i += 997) large[i] = static_cast<char>(i);
  const std::string package = PackageOf({{"readme.txt", "read me"}, {"large.dat", large}});
  InstallWorker worker;
  worker.Start(listener.window, JobFor(package), nullptr);
  listener.RunUntilEnd();
  worker.Wait();

  EXPECT_EQ(worker.Result().outcome, engine::InstallOutcome::kInstalled) << worker.Result().error;
  ASSERT_FALSE(listener.phases.empty());
  EXPECT_EQ(listener.phases.front(), engine::InstallPhase::kVerifying);
  EXPECT_EQ(listener.phases.back(), engine::InstallPhase::kDone);
  EXPECT_EQ(listener.messages.back(), InstallWorker::kEndMessage);
  ASSERT_FALSE(listener.percents.empty());
  EXPECT_EQ(listener.percents.back(), 100);
  // Inside the large file, and rising.
  EXPECT_TRUE(std::any_of(listener.percents.begin(), listener.percents.end(), [](int p) { return p > 0 && p < 100; }));
  EXPECT_TRUE(std::is_sorted(listener.percents.begin(), listener.percents.end()));
  EXPECT_EQ(test::ReadFile(install_ + "\\large.dat").size(), large.size());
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
