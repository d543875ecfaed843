#include "engine/user_data_folder.h"

#include "win/files.h"

namespace zandor::engine {

std::string GetUserDataFolder() {
  const std::string folder = UserDataFolderPath();
  if (folder.empty()) return {};
  if (win::DirectoryExists(folder) || win::ForceDirectories(folder)) return folder;
  return {};
}

}  // namespace zandor::engine
