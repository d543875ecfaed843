/*
 * Finds the anonymous user id in config.ini or makes one, and stores it the first time.
 * LoadTempUserName never writes, so an id it makes lasts only when the caller passes it to
 * SaveUserConfig. Both go through ConfigFilePath, so a saved id is found by later loads of the
 * same folder.
 */
#include "engine/user_config.h"

#include <windows.h>
#include <objbase.h>

#include <stdexcept>

#include "core/ini_text.h"
#include "core/user_id.h"
#include "core/utf8_text.h"
#include "win/error.h"
#include "win/files.h"

namespace zandor::engine {

namespace {

constexpr char kUserSection[] = "UserConfig";
constexpr char kUserNameKey[] = "TempUserName";
constexpr char kAreaSection[] = "Area";
constexpr char kAreaIdKey[] = "AreaID";
constexpr char kUpKey[] = "up";

std::string ConfigFilePath(std::string_view data_folder) {
  // The file-name part is empty after a trailing separator, so "C:\d\" and "C:\d" both give
  // "C:\d\config.ini".
  const bool ends_in_separator = utf8::FileNamePart(data_folder).empty();
  return std::string(data_folder) + (ends_in_separator ? "config.ini" : "\\config.ini");
}

LocalTime Now() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

GuidFields NewGuid() {
  GUID guid;
  const HRESULT hr = ::CoCreateGuid(&guid);
  win::ThrowIfFailed(hr, "cannot make a GUID");
  GuidFields fields{guid.Data1, guid.Data2, guid.Data3, {}};
  for (std::size_t i = 0; i < fields.data4.size(); ++i) fields.data4[i] = guid.Data4[i];
  return fields;
}

}  // namespace

std::string NewTempUserName() { return MakeTempUserName(NewGuid(), Now()); }

std::string LoadTempUserName(std::string_view data_folder) {
  std::string name;
  if (!data_folder.empty()) {
    try {
      name = IniReadValue(win::ReadFileBytes(ConfigFilePath(data_folder)), kUserSection, kUserNameKey);
    } catch (const std::exception&) {
      // No file yet, or none that can be read: the user gets a new id.
    }
  }
  return name.empty() ? NewTempUserName() : name;
}

void SaveUserConfig(std::string_view data_folder, std::string_view temp_user_name, std::string& area_id) {
  // Without the folder the file would land in the root of the current drive,
  // where the client never looks.
  if (data_folder.empty()) throw std::runtime_error("no per-user data folder to write config.ini in");
  const std::string path = ConfigFilePath(data_folder);
  // A missing file counts as empty text and is created by the write at the end; one that exists
  // but cannot be read throws instead of being overwritten.
  std::string text = win::FileExists(path) ? win::ReadFileBytes(path) : std::string();
  // The stored id wins over temp_user_name, and area_id goes back unchanged, even when empty.
  if (!IniReadValue(text, kUserSection, kUserNameKey).empty()) return;

  // The edits gather in text and reach the disk in one write, so a throw before it leaves the file
  // alone.
  text = IniWriteValue(text, kUserSection, kUserNameKey, temp_user_name);
  if (!area_id.empty())
    text = IniWriteValue(text, kAreaSection, kAreaIdKey, area_id);
  else
    area_id = IniReadValue(text, kAreaSection, kAreaIdKey);
  text = IniWriteValue(text, kAreaSection, kUpKey, "0");
  win::WriteFileBytes(path, text);
}

}  // namespace zandor::engine
