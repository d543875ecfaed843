#include "core/package_list.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

#include "core/cp936.h"
#include "core/extract_strings.h"
#include "core/package_error.h"
#include "core/windows_name.h"

namespace zandor {

namespace {

std::string LineError(std::size_t index, std::string_view line, const std::string& what) {
  return "file list line " + std::to_string(index + 1) + " (\"" + std::string(line) + "\"): " + what;
}

// ". ." gives true; ".", "a.." and an empty part give false, so doubled separators pass.
bool IsDotDotPart(std::string_view part) {
  std::size_t dots = 0;
  for (char c : part) {
    if (c == '.')
      ++dots;
    else if (c != ' ')
      return false;
  }
  return dots >= 2;
}

// The part up to its first dot, trailing spaces dropped, as Windows compares
// it with the device names.
bool IsDevicePart(std::string_view part) {
  // "Con .txt" is cut to "Con ", then to "Con", and compared as "con".
  part = part.substr(0, std::min(part.size(), part.find('.')));
  while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
  const std::string name = AsciiLower(std::string(part));
  if (name == "con" || name == "prn" || name == "aux" || name == "nul") return true;
  return name.size() == 4 && (name.starts_with("com") || name.starts_with("lpt")) && name[3] >= '1' && name[3] <= '9';
}

}  // namespace

namespace {

// Calls visit with each line of list, in place: a list of many thousand lines
// is never held twice.
template <typename Visit>
void ForEachListLine(std::string_view list, Visit&& visit) {
  list = list.substr(0, std::min(list.size(), list.find('\0')));
  std::size_t start = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] != '\r' && list[i] != '\n') continue;
    visit(list.substr(start, i - start));
    // Steps over the LF of a CR LF, which would otherwise give an empty line of its own.
    if (list[i] == '\r' && i + 1 < list.size() && list[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < list.size()) visit(list.substr(start));
}

}  // namespace

std::vector<std::string> SplitListLines(std::string_view list) {
  std::vector<std::string> lines;
  ForEachListLine(list, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::vector<std::string> SplitListFields(std::string_view line) {
  std::vector<std::string> fields = ExtractStrings936(line, "|");
  // Further fields are dropped, not refused.
  if (fields.size() > 4) fields.resize(4);
  return fields;
}

std::optional<std::string> ParseDigestField(std::string_view text) {
  const std::string_view prefix(kDigestFieldPrefix);
  if (text.size() != prefix.size() + 32 || text.substr(0, prefix.size()) != prefix) return std::nullopt;
  text.remove_prefix(prefix.size());
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  return std::string(text);
}

std::optional<std::uint32_t> ParseSizeField(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checked after every digit, so value is below 2^32 before the next multiplication and the
    // 64-bit arithmetic cannot wrap, however long the text.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> ParseTimeField(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Lets 2147483648 through because the sign is not applied yet: "-2147483648" is in range,
    // while the same digits without the minus fail the check below.
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  // A negative value keeps its bits: "-1" becomes 4294967295.
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

std::vector<ListEntry> ParseFileList(std::string_view list, std::uint64_t inflated_size) {
  std::size_t count = 0;
  ForEachListLine(list, [&count](std::string_view) { ++count; });
  std::vector<ListEntry> entries;
  entries.reserve(count);
  std::uint64_t total = 0;
  ForEachListLine(list, [&](std::string_view line) {
    const std::size_t i = entries.size();
    std::vector<std::string> fields = ExtractStrings936(line, "|");
    std::string digest;
    if (fields.size() > 4) {
      if (const std::optional<std::string> parsed = ParseDigestField(fields[4])) digest = *parsed;
      fields.resize(4);
    }
    if (fields.size() < 3)
      throw PackageError(LineError(i, line, "has " + std::to_string(fields.size()) + " fields, at least 3 needed"));
    const std::optional<std::uint32_t> size = ParseSizeField(fields[2]);
    if (!size) throw PackageError(LineError(i, line, "size \"" + fields[2] + "\" is not a decimal number"));
    // Names that leave their folder ("..", a leading "\") fail alone when
    // written, as they always have; within the folder, a part Windows drops
    // would write another file than the one named.
    if (IsSafeRelativePath(fields[0]) && HasPartWindowsDrops(fields[0]))
      throw PackageError(
          LineError(i, line, "a part of the name is empty or ends in a dot or a space, which Windows drops"));
    total += *size;
    entries.push_back(ListEntry{std::move(fields[0]), std::move(fields[1]), *size,
                                fields.size() > 3 ? std::move(fields[3]) : std::string(), std::move(digest)});
  });
  if (total != inflated_size)
    throw PackageError("the file sizes add up to " + std::to_string(total) + " bytes, but the package inflates to " +
                       std::to_string(inflated_size));
  return entries;
}

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '\\' || path.front() == '/') return false;
  std::size_t part_start = 0;
  // Runs one step past the last byte, so the final part is checked like those before a separator.
  for (std::size_t i = 0; i <= path.size();) {
    const std::size_t len = i < path.size() ? CharLength936(path, i) : 1;
    const bool single = len == 1;
    if (i < path.size() && single && path[i] == ':') return false;
    if (i == path.size() || (single && (path[i] == '\\' || path[i] == '/'))) {
      if (IsDotDotPart(path.substr(part_start, i - part_start))) return false;
      part_start = i + 1;
    }
    i += len;
  }
  return true;
}

bool NamesDevice(std::string_view path) {
  std::size_t part_start = 0;
  for (std::size_t i = 0; i <= path.size();) {
    const bool end = i == path.size();
    const std::size_t len = end ? 1 : CharLength936(path, i);
    if (end || (len == 1 && (path[i] == '\\' || path[i] == '/'))) {
      if (IsDevicePart(path.substr(part_start, i - part_start))) return true;
      part_start = i + 1;
    }
    i += len;
  }
  return false;
}

std::string ListNameKey(const ListEntry& entry) {
  return (entry.source == kAppDataSource ? "appdata|" : "install|") + WindowsNameKey(entry.path);
}

std::optional<std::size_t> FirstRepeatedEntry(const std::vector<ListEntry>& entries) {
  // The keys' hashes sorted with their indices, rather than a set of every
  // key: a list of many thousand files costs 16 bytes a line here. Only
  // lines whose hashes meet have their keys compared.
  std::vector<std::pair<std::size_t, std::size_t>> hashed;
  hashed.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    hashed.emplace_back(std::hash<std::string>{}(ListNameKey(entries[i])), i);
  std::sort(hashed.begin(), hashed.end());
  std::optional<std::size_t> first;
  for (std::size_t group = 0; group < hashed.size();) {
    std::size_t end = group + 1;
    while (end < hashed.size() && hashed[end].first == hashed[group].first) ++end;
    // Within a group, indices ascend: a line repeats an earlier one when a
    // line before it in the group has the same key.
    for (std::size_t j = group + 1; j < end; ++j) {
      const std::size_t index = hashed[j].second;
      // Groups come in hash order, not list order, so first may still shrink: a repeat at 9 gives
      // way to one at 4. Indices ascend within a group, so once one is not below first, none after
      // it is.
      if (first && index >= *first) break;
      const std::string key = ListNameKey(entries[index]);
      for (std::size_t k = group; k < j; ++k)
        if (ListNameKey(entries[hashed[k].second]) == key) {
          first = index;
          // Leaves only the inner loop; the next line of the group then stops at the check against
          // first.
          break;
        }
    }
    group = end;
  }
  return first;
}

}  // namespace zandor
