// The install sequence: verify the package, stop the client's programs,
// unpack, link, register, report, start the client or the tip program, write
// the user configuration and pin. It runs without a window of its own, on
// whatever thread calls it: whoever runs it hands over the request, the stop
// signal, a progress sink and where messages go, and maps the outcome to what
// the player or a deployment tool sees.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/package_source.h"
#include "core/stop_signal.h"

namespace zandor::engine {

// The step the sequence is in. The texts of PhaseText are stable: tools
// outside the process read them.
enum class InstallPhase {
  kVerifying,
  kStopping,
  kExtracting,
  kLinking,
  kRegistering,
  kReporting,
  kLaunching,
  kConfiguring,
  kPinning,
  kDone,
};

std::string_view PhaseText(InstallPhase phase);

enum class InstallOutcome {
  // Every step ran and every file was written.
  kInstalled,
  // Every step ran, but some files could not be written.
  kFilesNotWritten,
  // The stop flag was found set; the steps after that point did not run.
  kCancelled,
  // The package cannot be read: nothing on the machine was touched.
  kPackageDamaged,
  // A step failed and the run stopped there.
  kStepFailed,
  // The install folder's volume (or the per-user folder's) has less room
  // than the install needs: nothing was stopped or written.
  kNotEnoughSpace,
};

struct InstallResult {
  InstallOutcome outcome = InstallOutcome::kInstalled;
  // The step the run ended in (kDone when it went to the end).
  InstallPhase phase = InstallPhase::kDone;
  // What went wrong, for kPackageDamaged and kStepFailed.
  std::string error;
  // Each file that could not be written: its target + "覆盖失败".
  std::vector<std::string> failed_files;
  // For kNotEnoughSpace: the folder whose volume is short, the bytes the
  // install needs there and the bytes free.
  std::string short_folder;
  std::uint64_t space_needed = 0;
  std::uint64_t space_free = 0;
};

// The exit code of a run that ended with this outcome.
int ExitCodeOf(InstallOutcome outcome);

// What a run installs, as the player or the settings chose it.
struct InstallRequest {
  // The install folder.
  std::string folder;
  std::string area_id;
  // A run without a window: the client itself is started and nothing is
  // shown or asked.
  bool hidden = false;
  // Whether the run starts a program at its end (the client or the tip
  // program); /NORUN says no.
  bool start_programs = true;
  // A run as the local system account (a deployment tool's, no player
  // behind it): the machine-wide steps as usual, the links for all users,
  // nothing in the system's own profile (per-user files, config.ini, quick
  // launch, pin) and no program started.
  bool system_account = false;
};

struct InstallJob {
  // The package: the installer reads the one its SETUP_DATA names from its
  // own file (OwnPackageFile); a test's bytes come as a MemoryPackageSource.
  // Null: the run fails as an installer that carries no package.
  PackageSource* source = nullptr;
  InstallRequest request;
  // The anonymous user id sent with the install report and kept in config.ini.
  std::string user_name;
  // Owner of the programs started; may be null.
  HWND owner = nullptr;
  // Set from another thread to end the run: looked at before every step,
  // while the package is checked, through the settle wait and between the
  // pieces of every file. May be null.
  const StopSignal* stop = nullptr;
  // The callbacks below run on the thread that runs the sequence.
  // Told of every step as it begins.
  std::function<void(InstallPhase)> phase;
  // How far the step that moves bytes has got: while verifying, the
  // package's bytes read out of its size; while unpacking, its inflated
  // bytes dealt with out of all of them. Each step's counts begin after its
  // phase was told.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  // A visible run's one question about the files that could not be written
  // (each text its target + "覆盖失败"): true tries them again (the player
  // closed what held them), false goes on without them. Asked again while a
  // retry leaves some. Never called in a hidden run: the files are skipped.
  std::function<bool(const std::vector<std::string>& texts)> ask_unwritten;
  // The longest wait, after stopping the client's programs, for them to have
  // ended: none when no program had to be stopped.
  DWORD settle_ms = 1000;
};

// Runs the whole sequence. Never throws for a failure of the package, the
// machine or a step: each ends in the result.
InstallResult RunInstallSequence(const InstallJob& job);

// The start of a run, with a window or without: the anonymous user id read
// from config.ini (a new one when there is none; no folder is made) and the
// start report sent with the installer's own version. Returns the user id.
std::string BeginInstallRun(std::string_view area_id);

// The finish action of a run with a window: the autorun value when asked for,
// then the client and its helper started.
void FinishAndLaunch(const std::string& install_path, bool autorun, HWND owner);

}  // namespace zandor::engine
