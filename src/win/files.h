// File and folder helpers over paths of the text model (UTF-8).
#pragma once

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

}  // namespace zandor::win
