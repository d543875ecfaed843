#include "app/comm.h"

#include "core/setup_config.h"
#include "core/texts.h"
#include "core/utf8_text.h"
#include "core/version_text.h"
#include "win/file_version.h"
#include "win/files.h"
#include "win/module.h"
#include "win/text.h"

namespace zandor {

TGameQzInfo GameInfo;
bool OverwriteMode = false;
std::string InstalledDir;
std::string PackageVersion;
std::string InstalledVersion;
bool ClientWasRunning = false;
HANDLE InstanceMutex = nullptr;

void LogLine(std::string_view) {}

void ReadSetupConfig() {
  const win::ResourceBytes resource = win::LoadRcData(::GetModuleHandleW(nullptr), "setup_config");
  const SetupSettings settings = ParseSetupConfig(reinterpret_cast<const char*>(resource.data), resource.size);
  GameInfo.SetupMode = settings.setup_mode;
  GameInfo.AreaId = settings.area_id;
  // The area id is code page 936 text, like the resource it may come from: a
  // character of the file name that code page has not becomes "?".
  if (GameInfo.AreaId.empty())
    GameInfo.AreaId = AreaIdFromFileName(win::Utf8To936Lossy(utf8::FileNamePart(win::ModulePath())));
  LogLine(win::Utf8From936(std::string(texts::kChannelLogPrefix) + GameInfo.AreaId));
}

namespace {

// A file that exists but carries no readable version resource reads as
// 0.0.0.0: older than any package, so such a copy is installed over.
constexpr char kUnversioned[] = "0.0.0.0";

std::string VersionTextOfExisting(std::string_view file_name) {
  const auto version = win::ReadFileVersion(file_name);
  return version ? FormatVersionText(version->ms, version->ls) : kUnversioned;
}

}  // namespace

std::string FileVersionText(std::string_view file_name) {
  if (!win::FileExists(file_name)) return "0";
  return VersionTextOfExisting(file_name);
}

std::string ReadVersionTextOf(std::string_view file_name) {
  if (!win::FileExists(file_name)) return {};
  return VersionTextOfExisting(file_name);
}

}  // namespace zandor
