// The settings text reader over any bytes: no crash, no read out of bounds,
// lines and values that keep the reader's promises, and nothing after the
// first NUL or the byte limit ever changes the result.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/setup_config.h"

namespace {

bool Trimmed(std::string_view value) {
  return value.empty() ||
         (static_cast<unsigned char>(value.front()) > 32 && static_cast<unsigned char>(value.back()) > 32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  for (const std::string& line : zandor::SplitConfigLines(std::string_view(text, size))) {
    if (line.empty() || line.find('\0') != std::string::npos) __builtin_trap();
  }

  const zandor::SetupSettings settings = zandor::ParseSetupConfig(text, size);
  if (!Trimmed(settings.setup_mode) || !Trimmed(settings.area_id)) __builtin_trap();
  // The same text cut at its first NUL and at the limit reads the same.
  std::string_view kept(text, std::min(size, zandor::kMaxSetupConfigText));
  kept = kept.substr(0, kept.find('\0'));
  const zandor::SetupSettings again = zandor::ParseSetupConfig(kept.data(), kept.size());
  if (again.setup_mode != settings.setup_mode || again.area_id != settings.area_id) __builtin_trap();

  const std::string area = zandor::AreaIdFromFileName(std::string_view(text, size));
  if (area.size() > 10 || std::string_view(text, size).find(area) == std::string_view::npos) __builtin_trap();
  return 0;
}
