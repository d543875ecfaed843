// The installer's command line, read as the system hands it over (UTF-8).
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using zandor::ParseSetupCommandLine;
using zandor::SetupSwitches;

std::string Describe(const SetupSwitches& s) {
  std::string text;
  if (s.silent) text += "silent ";
  if (s.passive) text += "passive ";
  if (s.no_run) text += "norun ";
  if (s.help) text += "help ";
  if (s.suppress_message_boxes) text += "nobox ";
  if (s.folder) text += "folder[" + *s.folder + "] ";
  if (s.log) text += "log[" + s.log_file + "] ";
  if (!s.error.empty()) text += "error[" + s.error + "] ";
  if (!text.empty()) text.pop_back();
  return text;
}

TEST(ParseSetupCommandLine, ReadsTheSwitchesInAnyCaseWithSlashOrDash) {
  const struct {
    std::string line;
    std::string expected;
  } cases[] = {
      {"setup.exe", ""},
      {"\"C:\\Users\\Søren\\Downloads\\zandor setup.exe\"", ""},
      {"\"C:\\Users\\Søren\\Downloads\\zandor setup.exe\"   ", ""},
      {"setup.exe /S", "silent"},
      {"setup.exe -s", "silent"},
      {"setup.exe /Silent /VERYSILENT /SuppressMsgBoxes", "silent nobox"},
      {"setup.exe /passive -NoRun", "passive norun"},
      {"setup.exe /?", "help"},
      {"setup.exe -help", "help"},
      {"setup.exe\t/S\t/NORUN", "silent norun"},
      {"setup.exe /LOG", "log[]"},
      {"setup.exe /log=", "log[]"},
      {"setup.exe /LOG=C:\\logs\\run.log /S", "silent log[C:\\logs\\run.log]"},
      {"setup.exe \"/LOG=C:\\my logs\\安装.log\"", "log[C:\\my logs\\安装.log]"},
      {"setup.exe /LOG=\"C:\\my logs\\run.log\" /S", "silent log[C:\\my logs\\run.log]"},
      // NSIS's folder: the last argument, the rest of the line as it stands.
      {"setup.exe /S /NORUN /D=C:\\Games\\Zandor Client", "silent norun folder[C:\\Games\\Zandor Client]"},
      {"setup.exe /S /d=D:\\游戏\\Zandor  ", "silent folder[D:\\游戏\\Zandor]"},
      {"setup.exe /D=C:\\Games /S", "folder[C:\\Games /S]"},
      {"setup.exe -D=C:\\Games\\", "folder[C:\\Games\\]"},
      // Inno Setup's folder, quoted or not, anywhere on the line.
      {"setup.exe /DIR=\"C:\\Games\\Zandor Client\" /S", "silent folder[C:\\Games\\Zandor Client]"},
      {"setup.exe /dir=C:\\Games /passive", "passive folder[C:\\Games]"},
      {"setup.exe \"/D=C:\\Games\\Zandor Client\" /S", "silent folder[C:\\Games\\Zandor Client]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(ParseSetupCommandLine(c.line)), c.expected) << c.line;
}

TEST(ParseSetupCommandLine, NamesTheFirstArgumentItCannotFollow) {
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {"setup.exe /X", "/X"},
      {"setup.exe /S /Q", "/Q"},
      {"setup.exe /S=1", "/S=1"},
      {"setup.exe /NORUN=yes", "/NORUN=yes"},
      {"setup.exe /DIR=", "/DIR="},
      {"setup.exe /DIR=\"\"", "/DIR="},
      {"setup.exe /D=", "/D="},
      {"setup.exe /D=   ", "/D="},
      {"setup.exe C:\\Games", "C:\\Games"},
      {"setup.exe /", "/"},
      {"setup.exe -", "-"},
      {"setup.exe \"\"", "\"\""},
      {"setup.exe /SILENTLY", "/SILENTLY"},
      {"setup.exe /S /未知", "/未知"},
  };
  for (const auto& c : cases) {
    const SetupSwitches switches = ParseSetupCommandLine(c.line);
    EXPECT_EQ(switches.error, c.error) << c.line;
    EXPECT_TRUE(switches.any) << c.line;
  }
  // The switches after a refused argument still count.
  const SetupSwitches after = ParseSetupCommandLine("setup.exe /X /S /Y /D=C:\\Games");
  EXPECT_EQ(Describe(after), "silent folder[C:\\Games] error[/X]");
}

TEST(SwitchFolder, KeepsTheFolderAsGivenAndRefusesWhatTheCustomRulesRefuse) {
  const struct {
    std::string given;
    std::optional<std::string> folder;
  } cases[] = {
      {"C:\\Games\\Zandor Client", "C:\\Games\\Zandor Client"},
      {"C:\\Games\\Zandor Client\\\\", "C:\\Games\\Zandor Client"},
      {"D:\\游戏", "D:\\游戏"},
      {"Games\\Zandor", std::nullopt},
      {"..\\Zandor", std::nullopt},
      {"C:Games", std::nullopt},
      {"C:\\", std::nullopt},
      {"C:\\Games \\Zandor", std::nullopt},
      {"C:\\Games\\con", std::nullopt},
      {"C:\\Ga\"mes", std::nullopt},
      {"\\\\server\\share\\zandor", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(zandor::SwitchFolder(c.given), c.folder) << c.given;
}

}  // namespace
