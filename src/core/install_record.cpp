#include "core/install_record.h"

#include <utility>

#include "core/cp936.h"
#include "core/package_list.h"
#include "core/texts.h"
#include "core/utf8_text.h"
#include "core/windows_name.h"

namespace zandor {

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

RecordLine Classify(std::string_view line) {
  // Tested first: such a line holds a full name, whose drive colon would make it kOutside below.
  if (EndsWith(line, texts::kOverwriteFailedSuffix)) return {RecordLineKind::kFailureRecord, std::string(line)};
  if (!IsSafeRelativePath(line) || NamesDevice(line)) return {RecordLineKind::kOutside, std::string(line)};
  std::string path(line);
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t len = CharLength936(path, i);
    if (len == 1 && path[i] == '/') path[i] = '\\';
    i += len;
  }
  return {RecordLineKind::kFile, std::move(path)};
}

constexpr std::size_t kFlushAt = 60 * 1024;

}  // namespace

InstallRecordWriter::InstallRecordWriter(Write write) : write_(std::move(write)) { text_.reserve(64 * 1024); }

bool InstallRecordWriter::AddFile(std::string_view relative) { return Add(relative, {}); }

bool InstallRecordWriter::AddFailure(std::string_view full_name) {
  return Add(full_name, texts::kOverwriteFailedSuffix);
}

bool InstallRecordWriter::AddLine(std::string_view line) { return Add(line, {}); }

bool InstallRecordWriter::Finish() { return text_.empty() ? !failed_ : Flush(); }

bool InstallRecordWriter::Add(std::string_view line, std::string_view suffix) {
  if (failed_) return false;
  text_.append(line).append(suffix).append("\r\n");
  return text_.size() < kFlushAt || Flush();
}

bool InstallRecordWriter::Flush() {
  if (!failed_) failed_ = !write_(text_);
  text_.clear();
  return !failed_;
}

std::vector<RecordLine> ReadInstallRecord(std::string_view text) {
  std::vector<RecordLine> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The end of the text counts as a break, so an unterminated last line is kept.
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start) lines.push_back(Classify(text.substr(start, i - start)));
    start = i + 1;
  }
  return lines;
}

std::string InstallSumLine(std::string_view relative, const InstallSum& sum) {
  std::string line = sum.digest;
  line.append("|").append(std::to_string(sum.size)).append("|").append(std::to_string(sum.write_time)).append("|");
  return line.append(relative);
}

namespace {

std::optional<std::uint64_t> ParseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// One line, or nothing when it does not read.
std::optional<std::pair<std::string, InstallSum>> ReadSumLine(std::string_view line) {
  InstallSum sum;
  std::string_view fields[3];
  for (std::string_view& field : fields) {
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    field = line.substr(0, bar);
    line.remove_prefix(bar + 1);
  }
  if (!ParseDigestField(std::string(kDigestFieldPrefix) + std::string(fields[0]))) return std::nullopt;
  const std::optional<std::uint64_t> size = ParseDecimal(fields[1]);
  const std::optional<std::uint64_t> time = ParseDecimal(fields[2]);
  if (!size || !time || line.empty()) return std::nullopt;
  sum.digest = std::string(fields[0]);
  sum.size = *size;
  sum.write_time = *time;
  return std::make_pair(WindowsNameKey(line), std::move(sum));
}

}  // namespace

std::unordered_map<std::string, InstallSum> ReadInstallSums(std::string_view text) {
  std::unordered_map<std::string, InstallSum> sums;
  bool first = true;
  bool readable = false;
  std::vector<std::string> repeated;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    const std::string_view line = text.substr(start, i - start);
    start = i + 1;
    if (line.empty()) continue;
    if (first) {
      first = false;
      readable = line == kInstallSumsHeader;
      if (!readable) return {};
      continue;
    }
    std::optional<std::pair<std::string, InstallSum>> read = ReadSumLine(line);
    if (!read) continue;
    if (!sums.emplace(read->first, read->second).second) repeated.push_back(read->first);
  }
  for (const std::string& key : repeated) sums.erase(key);
  return sums;
}

std::string IncompleteMarkText(const std::vector<ListEntry>& entries) {
  std::string text;
  for (const ListEntry& entry : entries)
    if (entry.source != kAppDataSource) text.append(entry.path).append("\r\n");
  return text;
}

std::vector<RecordLine> ReadIncompleteMark(std::string_view text) { return ReadInstallRecord(text); }

std::vector<std::string> FoldersOnTheWay(std::string_view relative) {
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < relative.size();) {
    const std::size_t len = CharLength936(relative, i);
    if (len == 1 && relative[i] == '\\' && i > 0) folders.emplace_back(relative.substr(0, i));
    i += len;
  }
  return folders;
}

namespace utf8 {

bool IsBelowFolder(std::string_view path, std::string_view folder) {
  folder = WithoutTrailingSeparators(folder);
  if (folder.empty()) return false;
  const bool root = folder.back() == '\\' || folder.back() == '/';
  // For "d:\a" the prefix is 5, so "d:\a\" is refused, and "d:\abc" fails at its fifth character.
  const std::size_t prefix = root ? folder.size() : folder.size() + 1;
  if (path.size() <= prefix) return false;
  if (!EqualsIgnoringAsciiCase(path.substr(0, folder.size()), folder)) return false;
  return root || path[folder.size()] == '\\';
}

}  // namespace utf8

}  // namespace zandor
