#include "wizard/install_worker.h"

#include <objbase.h>

#include <exception>
#include <utility>

#include "win/error.h"

namespace zandor::ui {

InstallWorker::~InstallWorker() {
  Stop();
  Wait();
}

void InstallWorker::Start(HWND window, engine::InstallJob job, std::unique_ptr<PackageSource> package) {
  if (Started()) throw win::Win32Error("an install is already under way", ERROR_BUSY);
  window_ = window;
  job_ = std::move(job);
  package_ = std::move(package);
  if (package_) job_.source = package_.get();
  job_.stop = &stop_;
  job_.phase = [this](engine::InstallPhase phase) { Told(phase); };
  job_.progress = [this](std::uint64_t done, std::uint64_t total) { Advanced(done, total); };
  job_.ask_unwritten = [this](const std::vector<std::string>& texts) {
    // The run goes on once the window has the answer: nonzero to retry.
    return ::SendMessageW(window_, kFailureMessage, 0, reinterpret_cast<LPARAM>(&texts)) != 0;
  };
  thread_.reset(::CreateThread(nullptr, 0, &ThreadProc, this, 0, nullptr));
  if (!thread_) win::ThrowLastError("CreateThread");
}

void InstallWorker::Reset() {
  Wait();
  thread_.reset();
  package_.reset();
  job_ = {};
  result_ = {};
  pacer_ = ProgressPacer(kProgressInterval, kProgressRefresh);
  const std::lock_guard lock(counts_mutex_);
  counts_ = {};
}

void InstallWorker::Wait() {
  if (!thread_) return;
  HANDLE thread = thread_.get();
  for (;;) {
    // Peeking delivers the messages sent to this thread's windows; the wait
    // then wakes for one already there as well as for a new one.
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    const DWORD woke = ::MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (woke != WAIT_OBJECT_0 + 1) break;  // ended (or a wait that cannot be made)
  }
}

void InstallWorker::Told(engine::InstallPhase phase) {
  // Each step counts its own bytes: its first count goes out at once.
  pacer_ = ProgressPacer(kProgressInterval, kProgressRefresh);
  {
    const std::lock_guard lock(counts_mutex_);
    counts_ = {.phase = phase};
  }
  ::PostMessageW(window_, kPhaseMessage, static_cast<WPARAM>(phase), 0);
}

void InstallWorker::Advanced(std::uint64_t done, std::uint64_t total) {
  const std::optional<int> percent = pacer_.Next(done, total, ProgressPacer::Clock::now());
  if (!percent) return;
  {
    const std::lock_guard lock(counts_mutex_);
    counts_.done = done;
    counts_.total = total;
  }
  ::PostMessageW(window_, kProgressMessage, static_cast<WPARAM>(*percent), 0);
}

InstallWorker::Counts InstallWorker::Progress() const {
  const std::lock_guard lock(counts_mutex_);
  return counts_;
}

DWORD WINAPI InstallWorker::ThreadProc(void* self) {
  static_cast<InstallWorker*>(self)->Run();
  return 0;
}

void InstallWorker::Run() {
  // The links are made by the shell's link object and programs are started
  // through the shell: both want COM on the thread that uses them.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  try {
    result_ = engine::RunInstallSequence(job_);
  } catch (const std::exception& error) {
    // Nothing leaves a thread procedure: the run ends as a failed step.
    result_.outcome = engine::InstallOutcome::kStepFailed;
    result_.error = error.what();
  } catch (...) {
    result_.outcome = engine::InstallOutcome::kStepFailed;
    result_.error = "unknown error";
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  ::PostMessageW(window_, kEndMessage, 0, 0);
}

}  // namespace zandor::ui
