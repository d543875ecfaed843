#include "core/command_line.h"

#include "core/install_folder.h"
#include "core/utf8_text.h"

namespace zandor {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One argument from the start of `rest` (no leading blanks): its text with the
// quotation marks dropped, and the rest after it.
std::string TakeArgument(std::string_view& rest) {
  std::string argument;
  bool quoted = false;
  std::size_t i = 0;
  for (; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && IsBlank(c)) break;
    argument += c;
  }
  rest.remove_prefix(i);
  return argument;
}

bool IsNamed(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view candidate : names)
    if (utf8::EqualsIgnoringAsciiCase(name, candidate)) return true;
  return false;
}

// Takes one switch (without its "/" or "-"); false when it is none the
// installer knows, or it has a value it takes none of.
bool TakeSwitch(std::string_view text, SetupSwitches& switches) {
  const std::size_t equals = text.find('=');
  const std::string_view name = text.substr(0, equals);
  const bool has_value = equals != std::string_view::npos;
  const std::string_view value = has_value ? text.substr(equals + 1) : std::string_view{};
  if (IsNamed(name, {"LOG"})) {
    switches.log = true;
    switches.log_file = std::string(value);
    return true;
  }
  // "/D=FOLDER" in quotes, as one argument: taken as /DIR= is.
  if (IsNamed(name, {"DIR", "D"})) {
    if (value.empty()) return false;
    switches.folder = std::string(value);
    return true;
  }
  if (has_value) return false;
  if (IsNamed(name, {"S", "SILENT", "VERYSILENT"})) {
    switches.silent = true;
  } else if (IsNamed(name, {"PASSIVE"})) {
    switches.passive = true;
  } else if (IsNamed(name, {"NORUN"})) {
    switches.no_run = true;
  } else if (IsNamed(name, {"?", "HELP"})) {
    switches.help = true;
  } else if (IsNamed(name, {"SUPPRESSMSGBOXES"})) {
    switches.suppress_message_boxes = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string_view ArgumentsOf(std::string_view command_line) {
  // The program's name as the system reads it: quoted up to the next
  // quotation mark, or up to the first blank.
  std::size_t end = 0;
  if (!command_line.empty() && command_line.front() == '"') {
    end = command_line.find('"', 1);
    end = end == std::string_view::npos ? command_line.size() : end + 1;
  } else {
    while (end < command_line.size() && !IsBlank(command_line[end])) ++end;
  }
  return TrimBlanks(command_line.substr(end));
}

SetupSwitches ParseSetupCommandLine(std::string_view command_line) {
  SetupSwitches switches;
  std::string_view rest = ArgumentsOf(command_line);
  while (!rest.empty()) {
    switches.any = true;
    if ((rest.front() == '/' || rest.front() == '-') && rest.size() >= 3 && (rest[1] == 'D' || rest[1] == 'd') &&
        rest[2] == '=') {
      // The last argument, to the end of the line as it stands.
      switches.folder = std::string(TrimBlanks(rest.substr(3)));
      if (switches.folder->empty() && switches.error.empty()) switches.error = std::string(TrimBlanks(rest));
      break;
    }
    const std::string argument = TakeArgument(rest);
    rest = TrimBlanks(rest);
    const bool is_switch = !argument.empty() && (argument.front() == '/' || argument.front() == '-');
    // The first argument not understood is the one named; the switches
    // after it still count, so /S keeps a refusal from showing a box.
    if ((argument.size() < 2 || !is_switch || !TakeSwitch(std::string_view(argument).substr(1), switches)) &&
        switches.error.empty())
      switches.error = argument.empty() ? std::string("\"\"") : argument;
  }
  return switches;
}

std::optional<std::string> SwitchFolder(std::string_view given) {
  std::string folder(utf8::WithoutTrailingSeparators(given));
  if (!IsUsableInstallFolder(folder)) return std::nullopt;
  return folder;
}

}  // namespace zandor
