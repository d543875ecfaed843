#include "setup/settings.h"

#include "core/log_line.h"
#include "core/setup_config.h"
#include "core/texts.h"
#include "win/module.h"

namespace zandor {

TGameQzInfo GameInfo;
bool OverwriteMode = false;
std::string InstalledDir;
std::string PackageVersion;
std::string InstalledVersion;
bool ClientWasRunning = false;
HANDLE InstanceMutex = nullptr;

void ReadSetupConfig() {
  const win::ResourceBytes resource = win::LoadRcData(::GetModuleHandleW(nullptr), "setup_config");
  const SetupSettings settings = ParseSetupConfig(reinterpret_cast<const char*>(resource.data), resource.size);
  GameInfo.SetupMode = settings.setup_mode;
  GameInfo.AreaId = settings.area_id;
  if (GameInfo.AreaId.empty()) GameInfo.AreaId = AreaIdFromFileName(win::ModulePath936());
  LogLine(std::string(texts::kChannelLogPrefix) + GameInfo.AreaId);
}

}  // namespace zandor
