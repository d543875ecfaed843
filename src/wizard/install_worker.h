// The install sequence on a thread of its own, beside the window that shows
// it: the window keeps answering, painting and moving through every step,
// and learns of the run only through messages.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>

#include "core/package_source.h"
#include "core/progress_pacer.h"
#include "core/stop_signal.h"
#include "engine/install_sequence.h"
#include "win/unique.h"

namespace zandor::ui {

class InstallWorker {
 public:
  // Posted: the step begun (wparam: engine::InstallPhase).
  static constexpr UINT kPhaseMessage = WM_APP + 40;
  // Posted, at most every kProgressInterval: the percent to show (wparam);
  // the counts behind it are Progress().
  static constexpr UINT kProgressMessage = WM_APP + 41;
  // Sent, the run waiting for the answer: the files that could not be
  // written (lparam: const std::vector<std::string>*, their texts); the
  // answer is nonzero to try them again.
  static constexpr UINT kFailureMessage = WM_APP + 42;
  // Posted once the run is over: its result is ready (Result).
  static constexpr UINT kEndMessage = WM_APP + 43;

  // A pace a person can follow, and never once per file; a step slower than
  // a percent a second is still told of once a second.
  static constexpr auto kProgressInterval = std::chrono::milliseconds(30);
  static constexpr auto kProgressRefresh = std::chrono::seconds(1);

  InstallWorker() = default;
  InstallWorker(const InstallWorker&) = delete;
  InstallWorker& operator=(const InstallWorker&) = delete;
  // Stops a run still under way and waits for its end.
  ~InstallWorker();

  // Runs job on a thread of its own, telling window of it by the messages
  // above; the job's stop and callbacks are the worker's own. package, when
  // given, is job's source and is kept until the run ends. One run per
  // worker; throws a Win32Error when no thread can be made.
  void Start(HWND window, engine::InstallJob job, std::unique_ptr<PackageSource> package);
  bool Started() const { return static_cast<bool>(thread_); }
  // Once a run has ended without a stop asked for (its end message arrived):
  // ready for another, as a worker never started.
  void Reset();

  // Asks the run to stop; it ends within a piece of a file.
  void Stop() { stop_.Set(); }
  // The run waits at its next look at the stop until Resume (or Stop).
  void Hold() { stop_.Hold(); }
  void Resume() { stop_.Resume(); }
  bool StopAsked() const { return stop_.IsSet(); }

  // Waits for the run's thread to end, letting through the messages it
  // sends meanwhile, so a run waiting for an answer is never left hanging.
  void Wait();

  // The bytes the current step has moved of its total, as last told (both 0
  // before the first count of a step); read on the window's thread, where
  // the step told may be one whose phase message is still on its way.
  struct Counts {
    engine::InstallPhase phase = engine::InstallPhase::kVerifying;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
  };
  Counts Progress() const;

  // The run's result, once kEndMessage has arrived (or Wait returned).
  const engine::InstallResult& Result() const { return result_; }

 private:
  static DWORD WINAPI ThreadProc(void* self);
  void Run();
  void Told(engine::InstallPhase phase);
  void Advanced(std::uint64_t done, std::uint64_t total);

  HWND window_ = nullptr;
  engine::InstallJob job_;
  std::unique_ptr<PackageSource> package_;
  StopSignal stop_;
  ProgressPacer pacer_{kProgressInterval, kProgressRefresh};
  mutable std::mutex counts_mutex_;
  Counts counts_;
  engine::InstallResult result_;
  win::UniqueHandle thread_;
};

}  // namespace zandor::ui
