// File and folder helpers over paths of the text model (UTF-8).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

namespace zandor::win {

// True for an existing file; false for a folder or nothing.
bool FileExists(std::string_view path);

bool DirectoryExists(std::string_view path);

// Creates the folder and every missing parent; true when it exists afterwards.
// When it cannot be made, the parents this call created are removed again.
bool ForceDirectories(std::string_view path);

// Reads a whole file; throws a Win32Error when it cannot be read.
std::string ReadFileBytes(std::string_view path);

// Replaces a file's content with bytes, creating the file when missing;
// throws a Win32Error when it cannot be written.
void WriteFileBytes(std::string_view path, std::string_view bytes);

// Calls visit for every file and folder below folder, a folder's content
// before the folder itself, with its full path and attributes. A folder that
// is a link or junction is visited but never entered.
void ForEachBelow(std::string_view folder, const std::function<void(const std::string&, DWORD attributes)>& visit);

}  // namespace zandor::win
