#include "wizard/folder_page.h"

#include <windows.h>

#include <cstring>
#include <exception>
#include <stdexcept>

#include "core/install_folder.h"
#include "core/package_list.h"
#include "core/package_reader.h"
#include "core/texts.h"
#include "engine/disk_space.h"
#include "engine/own_package_file.h"
#include "win/text.h"

namespace zandor::ui {

const char* FolderRefusalText(const std::string& folder) {
  switch (InstallFolderRefusal(folder)) {
    case FolderRefusal::kNone:
      return nullptr;
    case FolderRefusal::kEmpty:
      return texts::kFolderEmptyText;
    case FolderRefusal::kNetworkPath:
      return texts::kFolderNetworkText;
    case FolderRefusal::kNoDrive:
      return texts::kFolderNoDriveText;
    case FolderRefusal::kRootOnly:
      return texts::kFolderRootOnlyText;
    case FolderRefusal::kForbiddenCharacter:
      return texts::kFolderForbiddenCharacterText;
    case FolderRefusal::kEmptyName:
      return texts::kFolderEmptyNameText;
    case FolderRefusal::kTrailingDotOrSpace:
      return texts::kFolderTrailingDotOrSpaceText;
    case FolderRefusal::kDeviceName:
      return texts::kFolderDeviceNameText;
    case FolderRefusal::kNameTooLong:
      return texts::kFolderNameTooLongText;
  }
  return texts::kFolderNotCreatedText;
}

const char* MachineRefusalText(const std::string& folder) {
  const std::wstring root = win::Wide(folder.substr(0, 3));
  if (::GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) return texts::kFolderMissingDriveText;
  for (std::size_t end = folder.find('\\', 3);; end = folder.find('\\', end + 1)) {
    const std::wstring part = win::Wide(folder.substr(0, end));
    const DWORD attributes = ::GetFileAttributesW(part.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return texts::kFolderFileInWayText;
    if (end == std::string::npos) break;
  }
  return nullptr;
}

FolderLines LinesForFolder(const std::string& typed, std::optional<std::uint64_t> needed) {
  const std::string folder = NormalizeInstallFolder(typed);
  FolderLines lines;
  lines.install_to = std::string(texts::kInstallToLabel).append(win::Utf8To936Lossy(folder));
  const char* refusal = FolderRefusalText(folder);
  if (refusal == nullptr) refusal = MachineRefusalText(folder);
  if (refusal != nullptr) {
    lines.detail = refusal;
    lines.refused = true;
    return lines;
  }
  const std::optional<std::uint64_t> free = engine::FreeSpaceFor(folder);
  if (needed) lines.detail.append(texts::kSpaceNeededLabel).append(engine::SizeText(*needed)).append("    ");
  if (free) lines.detail.append(texts::kSpaceFreeLabel).append(engine::SizeText(*free));
  if (needed && free && *needed > *free) {
    lines.detail = std::string(texts::kNotEnoughSpaceText).append("    ").append(lines.detail);
    lines.refused = true;
  }
  return lines;
}

namespace {

// length bytes from offset on; a read gives some at a time.
std::string ReadBytes(PackageSource& source, std::uint64_t offset, std::size_t length) {
  std::string out;
  while (out.size() < length) {
    const std::span<const unsigned char> piece = source.Read(offset + out.size(), length - out.size());
    if (piece.empty()) throw std::runtime_error("the package ends early");
    out.append(reinterpret_cast<const char*>(piece.data()), piece.size());
  }
  return out;
}

std::uint32_t LittleEndian32(const std::string& bytes) {
  const auto byte = [&bytes](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

}  // namespace

std::optional<std::uint64_t> OwnPackageSpaceNeeded(std::string_view area_id) {
  try {
    engine::OwnPackageFile source(::GetModuleHandleW(nullptr));
    // The digest (32 bytes), the list's length, the list, the inflated size.
    if (source.size() < 40) return std::nullopt;
    const std::uint32_t list_size = LittleEndian32(ReadBytes(source, 32, 4));
    if (list_size == 0 || source.size() < 40ull + list_size) return std::nullopt;
    const std::string list = ReadBytes(source, 36, list_size);
    PackageLayout layout;
    layout.inflated_size = LittleEndian32(ReadBytes(source, 36ull + list_size, 4));
    layout.entries = ParseFileList(list, layout.inflated_size);
    return engine::SpaceNeededBy(layout, area_id);
  } catch (const std::exception&) {
    return std::nullopt;  // a damaged package: the install finds and says it
  }
}

}  // namespace zandor::ui
