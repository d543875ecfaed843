#include "setup/settings.h"

#include "core/log_line.h"
#include "core/setup_config.h"
#include "core/texts.h"
#include "core/utf8_text.h"
#include "win/module.h"
#include "win/text.h"

namespace zandor {

TGameQzInfo GameInfo;
bool OverwriteMode = false;
bool InstalledCopyIncomplete = false;
std::string InstalledDir;
std::string PackageVersion;
std::string InstalledVersion;
HANDLE InstanceMutex = nullptr;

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

}  // namespace zandor
