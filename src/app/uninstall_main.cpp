// The uninstaller's entry: ZdUninst.exe [/S]. It asks, removes the install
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

#include "core/texts.h"
#include "core/utf8_text.h"
#include "uninstall/self_removal.h"
#include "uninstall/uninstall.h"
#include "win/files.h"
#include "win/message_box.h"
#include "win/module.h"
#include "win/text.h"
#include "win/unique.h"

namespace {

using namespace zandor;

std::vector<std::wstring> Arguments() {
  int count = 0;
  const win::UniqueLocalMemory<LPWSTR> list(::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::wstring> arguments;
  for (int i = 1; list && i < count; ++i) arguments.emplace_back(list.get()[i]);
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

int Run(bool silent) {
  const std::string own = win::ModulePath();
  const std::optional<std::string> folder = uninstall::FindInstall(utf8::FolderPart(own));
  if (!folder) {
    if (!silent) Tell(win::Utf8From936(texts::kUninstallNothingText), MB_ICONINFORMATION);
    return uninstall::kExitNothingInstalled;
  }
  if (!silent && win::ShowMessageBox(nullptr, win::Utf8From936(texts::kUninstallConfirmText),
                                     win::Utf8From936(texts::kUninstallCaption),
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return uninstall::kExitDeclined;

  uninstall::UninstallResult result;
  try {
    result = uninstall::RemoveInstall({*folder, own});
  } catch (const std::exception& error) {
    result.failed.push_back(error.what());
  }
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
  bool silent = false;
  for (const std::wstring& argument : arguments)
    if (::CompareStringOrdinal(argument.c_str(), -1, L"/S", -1, TRUE) == CSTR_EQUAL) silent = true;
  // The link object and the shell's verbs need COM on this thread.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int code = Run(silent);
  if (SUCCEEDED(com)) ::CoUninitialize();
  return code;
}
