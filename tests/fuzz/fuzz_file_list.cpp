// The file list splitter and parser over any bytes: no crash, no read out of
// bounds, and fields that keep the splitter's promises.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/package_error.h"
#include "core/package_list.h"
#include "core/windows_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::uint64_t total = 0;
  for (const std::string& line : zandor::SplitListLines(text)) {
    if (line.find_first_of("\r\n") != std::string::npos || line.find('\0') != std::string::npos) __builtin_trap();
    const auto fields = zandor::SplitListFields(line);
    if (fields.size() > 4) __builtin_trap();
    for (const std::string& field : fields) {
      if (field.empty()) __builtin_trap();
      zandor::IsSafeRelativePath(field);
      zandor::HasPartWindowsDrops(field);
      // Folding changes letters, never how many bytes a name has.
      if (zandor::WindowsNameKey(field).size() != field.size()) __builtin_trap();
    }
    if (fields.size() >= 3)
      if (const auto size = zandor::ParseSizeField(fields[2])) total += *size;
  }
  try {
    const auto entries = zandor::ParseFileList(text, total);
    std::uint64_t sum = 0;
    for (const auto& e : entries) sum += e.size;
    if (sum != total) __builtin_trap();
  } catch (const zandor::PackageError&) {
  }
  return 0;
}
