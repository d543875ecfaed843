#include "engine/install_sequence.h"

#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

#include "core/log_line.h"
#include "core/package_error.h"
#include "core/package_reader.h"
#include "core/texts.h"
#include "core/utf8_text.h"
#include "engine/autorun.h"
#include "engine/disk_space.h"
#include "engine/extract_payload.h"
#include "engine/registration.h"
#include "engine/shortcuts.h"
#include "engine/user_config.h"
#include "engine/user_data_folder.h"
#include "report/report_thread.h"
#include "setup/exit_codes.h"
#include "setup/install_folder_trust.h"
#include "setup/player_start.h"
#include "setup/process_control.h"
#include "setup/run_log.h"
#include "win/error.h"
#include "win/file_version.h"
#include "win/module.h"
#include "win/text.h"
#include "win/wow64_redirection.h"

namespace zandor::engine {

namespace {

constexpr int kReportStart = 21;
constexpr int kReportInstall = 22;

void StartProgram(HWND, const std::string& file, const char* parameters) {
  // With the player's rights (setup/player_start.h). A program that cannot be
  // started only goes into the run log, for support: the run goes on.
  const PlayerStart start =
      StartAsPlayer(win::Wide(file), win::Wide(parameters), win::Wide(utf8::FolderPart(file)), SW_SHOWNORMAL);
  if (start.process != nullptr) {
    ::CloseHandle(start.process);
    return;
  }
  const DWORD error = ::GetLastError();
  LogLine("not started: " + file + " (" + win::SystemErrorText(error) + ", " + std::to_string(error) + ")");
}

// The stop found set while the package is read: the run ends where it is.
struct RunStopped {};

// A package source that ends the reading of a stopped run: every read looks
// at the stop first, so verifying a package of any size stops within one
// piece. It also tells the bytes read so far (the furthest read reached),
// so the check of a large package shows how far it has got.
class WatchedSource final : public PackageSource {
 public:
  using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

  WatchedSource(PackageSource& inner, const StopSignal* stop, Progress progress)
      : inner_(inner), stop_(stop), progress_(std::move(progress)) {}
  WatchedSource(std::unique_ptr<PackageSource> owned, const StopSignal* stop)
      : owned_(std::move(owned)), inner_(*owned_), stop_(stop) {}

  std::uint64_t size() const override { return inner_.size(); }
  std::span<const unsigned char> Read(std::uint64_t offset, std::size_t length) override {
    if (stop_ != nullptr && stop_->Stopped()) throw RunStopped{};
    const std::span<const unsigned char> piece = inner_.Read(offset, length);
    if (progress_ && offset + piece.size() > reached_) {
      reached_ = offset + piece.size();
      progress_(reached_, inner_.size());
    }
    return piece;
  }
  std::unique_ptr<PackageSource> OpenAnother() const override {
    std::unique_ptr<PackageSource> other = inner_.OpenAnother();
    if (!other) return nullptr;
    return std::make_unique<WatchedSource>(std::move(other), stop_);
  }

 private:
  std::unique_ptr<PackageSource> owned_;
  PackageSource& inner_;
  const StopSignal* stop_;
  Progress progress_;
  std::uint64_t reached_ = 0;
};

class Sequence {
 public:
  explicit Sequence(const InstallJob& job) : job_(job) {}

  InstallResult Run();

 private:
  InstallResult RunSteps();
  // Enters the step; false when the stop flag is set and the run is to end.
  bool Enter(InstallPhase phase);
  // Held while the player is asked whether to cancel.
  bool StopAsked() const { return job_.stop != nullptr && job_.stop->Stopped(); }
  // Stops the client's programs and waits until those stopped have ended;
  // false when the stop ended the wait.
  bool StopPrograms() const;
  // Room for the package on its volumes; false (the outcome set) when short.
  bool EnoughSpace();
  ExtractionJob ExtractionOf();
  void Verify();
  bool Unpack();
  void Link(const std::string& path) const;
  void Launch(const std::string& path) const;
  void Configure() const;
  void Pin(const std::string& path) const;
  void Fail(InstallOutcome outcome, const std::exception& error);

  const InstallJob& job_;
  InstallResult result_;
  std::optional<PackageLayout> verified_;
  // The package's bytes the unpacking left in the install folder.
  std::uint64_t installed_bytes_ = 0;
  // The phase the run log was told of last.
  std::optional<InstallPhase> logged_phase_;
};

InstallResult Sequence::Run() {
  RunSteps();
  if (logged_phase_) run_log::PhaseEnd(PhaseText(*logged_phase_));
  if (result_.outcome == InstallOutcome::kCancelled) LogLine("the install was stopped");
  return result_;
}

InstallResult Sequence::RunSteps() {
  try {
    if (!Enter(InstallPhase::kVerifying)) return result_;
    Verify();
    // An install over the registered one goes only to the folder that was
    // installed to: refused (exit 4, nothing written) when a link took its place.
    RefuseLinkedInstallFolder(job_.request.folder);
    if (!EnoughSpace()) return result_;
    if (!Enter(InstallPhase::kStopping)) return result_;
    if (!StopPrograms()) {
      result_.outcome = InstallOutcome::kCancelled;
      return result_;
    }
    if (!Enter(InstallPhase::kExtracting) || !Unpack()) return result_;
    // Linked, registered and started by one name: no trailing separator.
    const std::string path(utf8::WithoutTrailingSeparators(job_.request.folder));
    if (!Enter(InstallPhase::kLinking)) return result_;
    Link(path);
    // Read once: registered and reported alike.
    const std::string version = win::FileVersionText(path + "\\zandor.exe");
    if (!Enter(InstallPhase::kRegistering)) return result_;
    RegisterClient(path, version, installed_bytes_);
    if (!Enter(InstallPhase::kReporting)) return result_;
    report::TReportDataThd::Start(kReportInstall, job_.user_name, version, job_.request.area_id);
    LogLine("install report (event 22) sent, client version " + version);
    if (!Enter(InstallPhase::kLaunching)) return result_;
    Launch(path);
    if (!Enter(InstallPhase::kConfiguring)) return result_;
    Configure();
    // Hidden or not: the notice, the quick-launch link and the pin change
    // nothing of the run's outcome.
    if (!Enter(InstallPhase::kPinning)) return result_;
    Pin(path);
    result_.outcome = result_.failed_files.empty() ? InstallOutcome::kInstalled : InstallOutcome::kFilesNotWritten;
    Enter(InstallPhase::kDone);
  } catch (const RunStopped&) {
    result_.outcome = InstallOutcome::kCancelled;
  } catch (const PackageError& error) {
    Fail(InstallOutcome::kPackageDamaged, error);
  } catch (const std::exception& error) {
    Fail(InstallOutcome::kStepFailed, error);
  }
  return result_;
}

bool Sequence::Enter(InstallPhase phase) {
  if (StopAsked()) {
    result_.outcome = InstallOutcome::kCancelled;
    return false;
  }
  result_.phase = phase;
  if (logged_phase_) run_log::PhaseEnd(PhaseText(*logged_phase_));
  logged_phase_.reset();
  if (phase != InstallPhase::kDone) {
    run_log::PhaseStart(PhaseText(phase));
    logged_phase_ = phase;
  }
  if (job_.phase) job_.phase(phase);
  return true;
}

bool Sequence::StopPrograms() const {
  const std::vector<win::UniqueHandle> stopped = EndClientProcesses();
  // A program that ends lets go of its files: the wait lasts until every one
  // stopped has ended (at most the settle time), and there is none when
  // nothing was running.
  LogLine("programs asked to end: " + std::to_string(stopped.size()));
  if (stopped.empty()) return true;
  return !WaitForEnded(stopped, std::chrono::milliseconds(job_.settle_ms), [this] { return StopAsked(); });
}

bool Sequence::EnoughSpace() {
  const std::optional<SpaceShortfall> shortfall =
      CheckSpace(*verified_, job_.request.area_id, job_.request.folder, UserDataFolderPath());
  if (!shortfall) return true;
  result_.outcome = InstallOutcome::kNotEnoughSpace;
  result_.short_folder = shortfall->folder;
  result_.space_needed = shortfall->needed;
  result_.space_free = shortfall->free;
  result_.error = "not enough room for the install in " + shortfall->folder + ": " + SizeText(shortfall->needed) +
                  " needed, " + SizeText(shortfall->free) + " free";
  LogLine(result_.error);
  return false;
}

ExtractionJob Sequence::ExtractionOf() {
  ExtractionJob extraction;
  extraction.source = job_.source;
  extraction.install_path = [this] { return job_.request.folder; };
  extraction.area_id = job_.request.area_id;
  extraction.skip_user_data = job_.request.system_account;
  if (job_.stop != nullptr) extraction.aborted = [this] { return StopAsked(); };
  extraction.advanced = job_.progress;
  // A hidden run asks no one: the files are skipped, as the visible answer
  // "ignore" would have it.
  if (!job_.request.hidden && job_.ask_unwritten) extraction.retry_unwritten = job_.ask_unwritten;
  return extraction;
}

// What is cheap and catches damage is checked here, before anything on the
// machine is touched: the digest over the whole package, the layout, the
// list and its sizes. The stream is inflated once, while unpacking: a fault
// of the stream under a right digest (a package no check of the build made)
// is found there, and the extraction takes back everything it wrote.
void Sequence::Verify() {
  if (job_.source == nullptr) throw PackageError("the installer carries no package");
  WatchedSource watched(*job_.source, job_.stop, job_.progress);
  verified_ = OpenPackage(watched);
}

bool Sequence::Unpack() {
  ExtractionJob extraction = ExtractionOf();
  extraction.verified = verified_ ? &*verified_ : nullptr;
  // Package faults and files that cannot reach the disk throw: nothing of the
  // package is then in place.
  const ExtractionResult extracted = ExtractPayload(extraction);
  for (const std::string& target : extracted.unwritten) {
    result_.failed_files.push_back(target + win::Utf8From936(texts::kOverwriteFailedSuffix));
    LogLine("file not written: " + target);
  }
  if (extracted.completed) {
    installed_bytes_ = extracted.install_folder_bytes;
    // Not one file in place (the install folder cannot be made, say): linking,
    // registering and starting a client that is not there would report a
    // failed install as one with a few files missing.
    if (!verified_ || result_.failed_files.size() >= verified_->entries.size())
      throw std::runtime_error("no file of the package could be written");
    return true;
  }
  result_.outcome = InstallOutcome::kCancelled;
  return false;
}

void Sequence::Link(const std::string& path) const {
  if (job_.request.system_account) {
    LogLine("system account: links for all users; no taskbar unpin");
    CreateAllUsersLinks(path);
    return;
  }
  UnpinTaskbarLink();
  CreateStartLink(path);
  CreateUninstallLink(path);
  CreateDesktopLink(path);
}

void Sequence::Launch(const std::string& path) const {
  if (!job_.request.start_programs) {
    LogLine("no program started (/NORUN)");
    return;
  }
  if (job_.request.system_account) {
    LogLine("system account: no program started");
    return;
  }
  LogLine("starting " + path + (job_.request.hidden ? "\\zandor.exe" : "\\zdtip.exe"));
  if (job_.request.hidden)
    StartProgram(job_.owner, path + "\\zandor.exe", "");
  else
    StartProgram(job_.owner, path + "\\zdtip.exe", "Zandor");
}

void Sequence::Configure() const {
  if (job_.request.system_account) {
    LogLine("system account: config.ini not written");
    return;
  }
  const std::string folder = GetUserDataFolder();
  if (folder.empty()) {
    // Without the folder the file would land at a drive's root, where the
    // client never looks: the client makes its own configuration instead.
    LogLine("no per-user data folder: config.ini not written");
    return;
  }
  std::string area_id = job_.request.area_id;
  SaveUserConfig(folder, job_.user_name, area_id);
  LogLine("config.ini written in " + folder);
}

void Sequence::Pin(const std::string& path) const {
  try {
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    if (job_.request.system_account) {
      LogLine("system account: no quick-launch link or pin");
      return;
    }
    CreateQuickLaunchLink(path);
  } catch (const std::exception&) {
    // The pin and the quick-launch link are extras: their failure is dropped.
  }
}

void Sequence::Fail(InstallOutcome outcome, const std::exception& error) {
  result_.outcome = outcome;
  result_.error = error.what();
  run_log::Failure(PhaseText(result_.phase), result_.error);
}

}  // namespace

std::string_view PhaseText(InstallPhase phase) {
  switch (phase) {
    case InstallPhase::kVerifying:
      return "verifying";
    case InstallPhase::kStopping:
      return "stopping";
    case InstallPhase::kExtracting:
      return "extracting";
    case InstallPhase::kLinking:
      return "linking";
    case InstallPhase::kRegistering:
      return "registering";
    case InstallPhase::kReporting:
      return "reporting";
    case InstallPhase::kLaunching:
      return "launching";
    case InstallPhase::kConfiguring:
      return "configuring";
    case InstallPhase::kPinning:
      return "pinning";
    case InstallPhase::kDone:
      return "done";
  }
  return "unknown";
}

int ExitCodeOf(InstallOutcome outcome) {
  switch (outcome) {
    case InstallOutcome::kInstalled:
      return kExitInstalled;
    case InstallOutcome::kCancelled:
      return kExitCancelled;
    case InstallOutcome::kFilesNotWritten:
      return kExitFilesNotWritten;
    case InstallOutcome::kPackageDamaged:
      return kExitPackageDamaged;
    case InstallOutcome::kStepFailed:
    case InstallOutcome::kNotEnoughSpace:
      return kExitStepFailed;
  }
  return kExitStepFailed;
}

InstallResult RunInstallSequence(const InstallJob& job) { return Sequence(job).Run(); }

std::string BeginInstallRun(std::string_view area_id) {
  std::string user_name = LoadTempUserName(UserDataFolderPath());
  report::TReportDataThd::Start(kReportStart, user_name, win::ReadVersionTextOf(win::ModulePath()),
                                std::string(area_id));
  return user_name;
}

void FinishAndLaunch(const std::string& install_path, bool autorun, HWND owner) {
  const std::string path(utf8::WithoutTrailingSeparators(install_path));
  WriteAutoRun(path, autorun);
  StartProgram(owner, path + "\\zandor.exe", "");
  StartProgram(owner, path + "\\ZdHelper.exe", "");
}

}  // namespace zandor::engine
