// The uninstaller's entry: ZdUninst.exe [/S] [/LOG[=FILE]]. It asks, removes the install
// (src/uninstall), says what it kept, and leaves its own file to the copy it
// starts last. With /S it asks and shows nothing; the exit code tells.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <exception>
#include <string>
#include <vector>

#include "core/log_line.h"
#include "core/texts.h"
#include "core/utf8_text.h"
#include "setup/run_log.h"
#include "uninstall/self_removal.h"
#include "uninstall/uninstall.h"
#include "win/files.h"
#include "win/message_box.h"
#include "win/module.h"
#include "win/text.h"

namespace {

using namespace zandor;

std::vector<std::wstring> Arguments() {
  int count = 0;
  LPWSTR* list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::wstring> arguments;
  for (int i = 1; list != nullptr && i < count; ++i) arguments.emplace_back(list[i]);
  ::LocalFree(list);
  return arguments;
}

void Tell(std::string_view text, UINT icon) {
  win::ShowMessageBox(nullptr, text, win::Utf8From936(texts::kUninstallCaption), MB_OK | icon);
}

// Beside the files that stayed, so whoever finds them finds why. UTF-8 with
// its mark, since the paths may hold any character.
void WriteLog(const std::string& folder, const uninstall::UninstallResult& result) {
  if (!win::DirectoryExists(folder)) return;
  try {
    win::WriteFileBytes(folder + "\\ZdUninst.log",
                        "\xEF\xBB\xBF" + uninstall::SummaryText(result, folder, SIZE_MAX) + "\r\n");
  } catch (const std::exception&) {
    // The exit code and the message still tell.
  }
}

// The switches this entry takes besides the self-removal's own.
struct Switches {
  bool silent = false;
  bool log = false;
  std::wstring log_file;
};

bool IsSwitch(const std::wstring& argument, const wchar_t* name) {
  return (argument[0] == L'/' || argument[0] == L'-') &&
         ::CompareStringOrdinal(argument.c_str() + 1, -1, name, -1, TRUE) == CSTR_EQUAL;
}

Switches SwitchesOf(const std::vector<std::wstring>& arguments) {
  Switches switches;
  for (const std::wstring& argument : arguments) {
    if (argument.empty()) continue;
    if (IsSwitch(argument, L"S")) switches.silent = true;
    if (IsSwitch(argument, L"LOG")) switches.log = true;
    if (argument.size() > 5 && IsSwitch(argument.substr(0, 5), L"LOG=")) {
      switches.log = true;
      switches.log_file = argument.substr(5);
    }
  }
  return switches;
}

int Run(bool silent) {
  const std::string own = win::ModulePath();
  const std::optional<std::string> folder = uninstall::FindInstall(utf8::FolderPart(own));
  if (!folder) {
    LogLine("no install found");
    if (!silent) Tell(win::Utf8From936(texts::kUninstallNothingText), MB_ICONINFORMATION);
    return uninstall::kExitNothingInstalled;
  }
  LogLine("install folder: " + *folder);
  if (!silent && win::ShowMessageBox(nullptr, win::Utf8From936(texts::kUninstallConfirmText),
                                     win::Utf8From936(texts::kUninstallCaption),
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    LogLine("the player declined");
    return uninstall::kExitDeclined;
  }

  uninstall::UninstallResult result;
  run_log::PhaseStart("removing");
  try {
    result = uninstall::RemoveInstall({*folder, own});
  } catch (const std::exception& error) {
    run_log::Failure("removing", error.what());
    result.failed.push_back(error.what());
  }
  run_log::PhaseEnd("removing");
  // Every line the player would be shown, none left out.
  LogLine(uninstall::SummaryText(result, *folder, SIZE_MAX));
  if (uninstall::NeedsLog(result)) WriteLog(*folder, result);
  const int code = uninstall::ExitCodeOf(result);
  if (!silent)
    Tell(uninstall::SummaryText(result, *folder),
         code == uninstall::kExitRemoved ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
  if (result.own_file_left) uninstall::StartSelfRemoval(own, *folder);
  return code;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::vector<std::wstring> arguments = Arguments();
  if (arguments.size() == 4 && arguments[0] == uninstall::kFinishSwitch)
    return uninstall::FinishSelfRemoval(
        reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(arguments[1].c_str(), nullptr, 10))),
        win::Narrow(arguments[3]), arguments[2] == L"1");
  const Switches switches = SwitchesOf(arguments);
  if (switches.log) run_log::Open(win::Narrow(switches.log_file), "ZdUninst");
  LogLine("command line: " + win::Narrow(::GetCommandLineW()));
  // The link object and the shell's verbs need COM on this thread.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int code = Run(switches.silent);
  run_log::ExitCode(code);
  if (SUCCEEDED(com)) ::CoUninitialize();
  return code;
}
