// Version texts: a file version written as four decimal numbers joined by ".",
// and the order in which the probe compares an installed client with the
// package.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zandor {

// "%d.%d.%d.%d" of the four 16-bit fields of a file version.
std::string FormatVersionText(std::uint32_t version_ms, std::uint32_t version_ls);

// The four fields of a version text, or nullopt for any other text ("0" for a
// missing file, an empty text for an unreadable one, a field above 65535).
std::optional<std::array<std::uint16_t, 4>> ParseVersionText(std::string_view text);

// Negative, zero or positive as version a is older than, the same as or
// newer than version b: the four fields compared as numbers, the first
// differing field deciding, so 1.0.0.10 is newer than 1.0.0.9. A text that
// is not a version ("0", empty) is older than every version and the same as
// every other such text.
int CompareVersionText(std::string_view a, std::string_view b);

}  // namespace zandor
