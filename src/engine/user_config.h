// The client's per-user configuration, config.ini in the per-user data folder:
// the anonymous user id and the area the client was installed for. The file
// stays code page 936 text whatever the system's code page; its path (in the
// per-user data folder) is UTF-8 like every path.
#pragma once

#include <string>
#include <string_view>

namespace zandor::engine {

// A fresh anonymous id: the MD5, as 32 lower-case hex characters, of a new
// GUID's registry text followed by the local time stamp.
std::string NewTempUserName();

// The id stored in data_folder's config.ini; a new one when the file, the
// folder or the id is missing or unreadable. Nothing is written.
std::string LoadTempUserName(std::string_view data_folder);

// Unless config.ini already holds an id (then the file is left exactly as
// it is), writes [UserConfig] TempUserName, [Area] AreaID from area_id (or,
// when area_id is empty, fills area_id from the file instead) and [Area]
// up=0. Throws when the file cannot be read or written, or when there is no
// data folder to put it in.
void SaveUserConfig(std::string_view data_folder, std::string_view temp_user_name, std::string& area_id);

}  // namespace zandor::engine
