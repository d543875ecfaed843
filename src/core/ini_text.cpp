#include "core/ini_text.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "core/cp936.h"

namespace zandor {

namespace {

struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;   // end of the content, before any CR LF
  std::size_t next = 0;  // start of the following line
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t newline = text.find('\n', begin);
    Line line{begin, newline == std::string_view::npos ? text.size() : newline,
              newline == std::string_view::npos ? text.size() : newline + 1};
    if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
    lines.push_back(line);
    begin = line.next;
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The name of a "[name]" line, read character by character so that a trail
// byte equal to ']' does not end it; nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view content) {
  const std::string_view line = Trim(content);
  if (line.empty() || line.front() != '[') return std::nullopt;
  std::size_t i = 1;
  while (i < line.size() && !(CharLength936(line, i) == 1 && line[i] == ']')) i += CharLength936(line, i);
  return Trim(line.substr(1, i - 1));
}

// Key and value of a "key=value" line; a line without "=" is a key with no
// value. '=' is below the trail byte range, so a plain search finds it.
struct Entry {
  std::string_view key;
  std::string_view value;
};

Entry SplitEntry(std::string_view content) {
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return {Trim(content), {}};
  return {Trim(content.substr(0, equals)), Trim(content.substr(equals + 1))};
}

// Where a section lies among the lines: its header and the lines after it up
// to the next header.
struct SectionSpan {
  std::size_t header = 0;
  std::size_t end = 0;  // index of the next header, or the line count
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view text,
                                       std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(text.substr(lines[i].begin, lines[i].end - lines[i].begin));
    if (!name || !EqualsIgnoringAsciiCase(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(text.substr(lines[end].begin, lines[end].end - lines[end].begin))) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, std::string_view text, const SectionSpan& span,
                                   std::string_view key) {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    const std::string_view content = text.substr(lines[i].begin, lines[i].end - lines[i].begin);
    if (!Trim(content).empty() && EqualsIgnoringAsciiCase(SplitEntry(content).key, key)) return i;
  }
  return std::nullopt;
}

void RejectLineBreaks(std::string_view part) {
  if (part.find_first_of("\r\n") != std::string_view::npos)
    throw std::invalid_argument("an INI name or value cannot hold a line break");
}

}  // namespace

std::string IniReadValue(std::string_view text, std::string_view section, std::string_view key) {
  const std::vector<Line> lines = SplitLines(text);
  const auto span = FindSection(lines, text, section);
  if (!span) return {};
  const auto at = FindKey(lines, text, *span, key);
  if (!at) return {};
  std::string_view value = SplitEntry(text.substr(lines[*at].begin, lines[*at].end - lines[*at].begin)).value;
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

std::string IniWriteValue(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view value) {
  RejectLineBreaks(section);
  RejectLineBreaks(key);
  RejectLineBreaks(value);
  const std::string entry = std::string(key) + "=" + std::string(value);
  const std::vector<Line> lines = SplitLines(text);
  const auto span = FindSection(lines, text, section);
  std::string out(text);
  if (!span) {
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    return out + "[" + std::string(section) + "]\r\n" + entry + "\r\n";
  }
  if (const auto at = FindKey(lines, text, *span, key)) {
    const Line& line = lines[*at];
    return out.replace(line.begin, line.end - line.begin, entry);
  }
  // After the section's last line that holds anything, so blank lines that
  // separate it from the next section stay after it.
  std::size_t last = span->header;
  for (std::size_t i = span->header + 1; i < span->end; ++i)
    if (!Trim(text.substr(lines[i].begin, lines[i].end - lines[i].begin)).empty()) last = i;
  const Line& after = lines[last];
  if (after.next == after.end) return out.insert(after.end, "\r\n" + entry + "\r\n");  // last line had no line end
  return out.insert(after.next, entry + "\r\n");
}

}  // namespace zandor
