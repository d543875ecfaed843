// The installer's command line: the switches a deployment tool, a launcher
// or a player gives it. Read once at start-up; a run without switches is the
// run it always was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zandor {

struct SetupSwitches {
  // Whether any switch was given at all.
  bool any = false;
  // /S, /SILENT, /VERYSILENT: no window, nothing asked.
  bool silent = false;
  // /PASSIVE: the installing view only, nothing asked, closed at the end.
  bool passive = false;
  // /NORUN: no program started by the run.
  bool no_run = false;
  // /? or /HELP.
  bool help = false;
  // /SUPPRESSMSGBOXES: accepted; a run without a window shows none anyway.
  bool suppress_message_boxes = false;
  // /D=FOLDER or /DIR="FOLDER", as given.
  std::optional<std::string> folder;
  // /LOG or /LOG=FILE; log_file empty: a file of the installer's own naming.
  bool log = false;
  std::string log_file;
  // The first argument the installer cannot follow; empty when there is none.
  // The switches around it are read all the same (a refusal under /S shows
  // nothing).
  std::string error;
};

// The program's whole command line, as the system keeps it (UTF-8): the
// program's name first, then the arguments. Switches begin with "/" or "-"
// and are matched without regard to letter case. Arguments are separated by
// spaces or tabs; a double quotation mark opens and closes a stretch in which
// spaces are ordinary characters, and is itself dropped (a backslash is an
// ordinary character everywhere: folders end with one). /D= is the last
// argument and takes the rest of the line as it stands (spaces included,
// nothing unquoted), trailing spaces left out.
SetupSwitches ParseSetupCommandLine(std::string_view command_line);

// The command line without the program's name.
std::string_view ArgumentsOf(std::string_view command_line);

// The folder a run without the wizard installs into: as given, the
// separators at its end dropped; nullopt when the custom folder's rules refuse
// it (not absolute with a drive, a name Windows would change, a device).
std::optional<std::string> SwitchFolder(std::string_view given);

}  // namespace zandor
