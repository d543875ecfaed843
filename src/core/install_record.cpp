#include "core/install_record.h"

#include <utility>

#include "core/cp936.h"
#include "core/package_list.h"
#include "core/texts.h"
#include "core/utf8_text.h"

namespace zandor {

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

RecordLine Classify(std::string_view line) {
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
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start) lines.push_back(Classify(text.substr(start, i - start)));
    start = i + 1;
  }
  return lines;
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
  const std::size_t prefix = root ? folder.size() : folder.size() + 1;
  if (path.size() <= prefix) return false;
  if (!EqualsIgnoringAsciiCase(path.substr(0, folder.size()), folder)) return false;
  return root || path[folder.size()] == '\\';
}

}  // namespace utf8

}  // namespace zandor
