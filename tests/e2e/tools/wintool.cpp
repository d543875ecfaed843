// A Windows helper for the end-to-end tests, run under Wine beside the
// installer: rewrites resources of a copied program and looks at windows.
//   wintool setres EXE NAME FILE        the RCDATA resource NAME := FILE's bytes
//   wintool setversion EXE A.B.C.D      file and product version of EXE
//   wintool window CLASS                prints "none", "hidden" or "visible"
//                                       and the window's size for the first
//                                       top-level window of that class
//   wintool close CLASS                 asks that window to close (WM_CLOSE)
//   wintool minimize CLASS              minimises that window
//   wintool iconic CLASS                prints 1 when that window is
//                                       minimised, else 0
//   wintool shellfolder NAME            prints the path of a shell folder:
//                                       desktop, programs, appdata,
//                                       programfiles (UTF-8)
//   wintool wizard                      prints what the wizard shows: "busy"
//                                       while it handles no messages, else
//                                       its page, page-1 layout, whether the
//                                       folder box shows, the install
//                                       sequence's phase ("none" before it
//                                       ran) and the box's text (UTF-8),
//                                       separated by tabs
//   wintool waitpage PAGE SECONDS       returns once the wizard shows page
//                                       PAGE (asked every 20 ms, so a
//                                       benchmark can time a page to within
//                                       that); exits 1 after SECONDS
//   wintool wizardtext TEXT             puts TEXT into the wizard's folder box
//   wintool dialogtext CAPTION          prints the texts of the window so
//                                       captioned (or, without one, of the
//                                       first of that class), one a line:
//                                       its static controls' and the static
//                                       texts its windows of ours and their
//                                       shown pages give a screen reader
//   wintool owner CAPTION               prints the class of the window that
//                                       owns the window so captioned ("none"
//                                       without one), and "same" or "other"
//                                       for whether one process has both
//   wintool move CAPTION X Y            moves the window so captioned
//   wintool redraw CLASS                repaints that window and its children
//                                       now and returns once they painted
//   wintool processes                   prints the program name of every
//                                       running process, one a line (UTF-8)
//   wintool regvalue ROOT\KEY NAME      prints a registry value: a text in
//                                       UTF-8, a DWORD in decimal; ROOT is
//                                       HKLM, HKCU or HKCR; exits 1 when the
//                                       key or value is absent
//   wintool probe EVERY_MS LIMIT_MS     asks the wizard to answer, as the
//                                       system's hang detection does
//                                       (WM_NULL, then its install phase),
//                                       every EVERY_MS until the install is
//                                       done or the window gone; prints
//                                       "ready", then per probe the time the
//                                       answer took in ms (-1: none within
//                                       LIMIT_MS) and the phase answered
#include <windows.h>
#include <oleacc.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/install_sequence.h"
#include "resource_edit.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/text.h"

namespace {

std::string Arg(wchar_t** argv, int i) { return zandor::win::Narrow(argv[i]); }

int Usage() {
  std::fputs(
      "usage: wintool setres EXE NAME FILE | setversion EXE A.B.C.D | window CLASS | "
      "close CLASS | shellfolder NAME | wizard | waitpage PAGE SECONDS | wizardtext TEXT | dialogtext CAPTION | "
      "owner CAPTION | move CAPTION X Y | redraw CLASS | processes | regvalue ROOT\\KEY NAME\n",
      stderr);
  return 2;
}

int DescribeWindow(const wchar_t* class_name) {
  HWND window = ::FindWindowW(class_name, nullptr);
  if (window == nullptr) {
    std::puts("none");
    return 0;
  }
  RECT r{};
  ::GetWindowRect(window, &r);
  std::printf("%s %ld %ld\n", ::IsWindowVisible(window) ? "visible" : "hidden", r.right - r.left, r.bottom - r.top);
  return 0;
}

int PrintShellFolder(const std::wstring& name) {
  int csidl = -1;
  if (name == L"desktop") csidl = CSIDL_DESKTOPDIRECTORY;
  if (name == L"programs") csidl = CSIDL_PROGRAMS;
  if (name == L"appdata") csidl = CSIDL_APPDATA;
  if (name == L"programfiles") csidl = CSIDL_PROGRAM_FILES;
  if (csidl < 0) return Usage();
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return 1;
  char utf8[MAX_PATH * 4] = {};
  ::WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8, sizeof utf8, nullptr, nullptr);
  std::puts(utf8);
  return 0;
}

std::string Utf8(const std::wstring& text) {
  std::string out(text.size() * 4 + 1, '\0');
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(),
                                      static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? n : 0);
  return out;
}

std::wstring WindowText(HWND window) {
  wchar_t text[1024] = {};
  ::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
  return text;
}

// Enumeration callbacks are CALLBACK functions (stdcall on i686), which a
// lambda cannot be.
BOOL CALLBACK KeepFirstEdit(HWND child, LPARAM out) {
  wchar_t name[32] = {};
  ::GetClassNameW(child, name, 32);
  if (std::wstring(name) != L"Edit") return TRUE;
  *reinterpret_cast<HWND*>(out) = child;
  return FALSE;
}

// The wizard's folder box: the EDIT window below its page control.
HWND FindFolderBox(HWND wizard) {
  HWND found = nullptr;
  ::EnumChildWindows(wizard, KeepFirstEdit, reinterpret_cast<LPARAM>(&found));
  return found;
}

int ProbeWizard(int every_ms, int limit_ms) {
  HWND wizard = ::FindWindowW(L"TMain_Frm", nullptr);
  if (wizard == nullptr) return 1;
  const UINT message = ::RegisterWindowMessageW(L"zandor.wizard.state");
  const DWORD_PTR done = static_cast<DWORD_PTR>(zandor::engine::InstallPhase::kDone) + 1;
  std::puts("ready");
  std::fflush(stdout);
  while (::IsWindow(wizard)) {
    const auto sent = std::chrono::steady_clock::now();
    DWORD_PTR ignored = 0;
    DWORD_PTR phase = 0;
    const bool answered = ::SendMessageTimeoutW(wizard, WM_NULL, 0, 0, SMTO_NORMAL, limit_ms, &ignored) &&
                          ::SendMessageTimeoutW(wizard, message, 1, 0, SMTO_NORMAL, limit_ms, &phase);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
    const std::string phase_text =
        !answered || phase == 0
            ? (answered ? "none" : "unanswered")
            : std::string(zandor::engine::PhaseText(static_cast<zandor::engine::InstallPhase>(phase - 1)));
    std::printf("%lld\t%s\n", answered ? static_cast<long long>(took) : -1LL, phase_text.c_str());
    std::fflush(stdout);
    if (answered && phase == done) break;
    ::Sleep(static_cast<DWORD>(every_ms));  // the probe's own pace
  }
  return 0;
}

int DescribeWizard() {
  HWND wizard = ::FindWindowW(L"TMain_Frm", nullptr);
  if (wizard == nullptr) {
    std::puts("none");
    return 0;
  }
  const UINT message = ::RegisterWindowMessageW(L"zandor.wizard.state");
  DWORD_PTR state = 0;
  DWORD_PTR phase = 0;
  if (!::SendMessageTimeoutW(wizard, message, 0, 0, SMTO_ABORTIFHUNG, 300, &state) ||
      !::SendMessageTimeoutW(wizard, message, 1, 0, SMTO_ABORTIFHUNG, 300, &phase)) {
    std::puts("busy");
    return 0;
  }
  const std::string phase_text =
      phase == 0 ? "none"
                 : std::string(zandor::engine::PhaseText(static_cast<zandor::engine::InstallPhase>(phase - 1)));
  HWND box = FindFolderBox(wizard);
  std::printf("%u\t%u\t%d\t%s\t%s\n", LOWORD(state), HIWORD(state), box != nullptr && ::IsWindowVisible(box),
              phase_text.c_str(), box != nullptr ? Utf8(WindowText(box)).c_str() : "");
  return 0;
}

int WaitForPage(unsigned page, unsigned seconds) {
  const UINT message = ::RegisterWindowMessageW(L"zandor.wizard.state");
  const ULONGLONG deadline = ::GetTickCount64() + seconds * 1000ULL;
  while (::GetTickCount64() < deadline) {
    DWORD_PTR state = 0;
    HWND wizard = ::FindWindowW(L"TMain_Frm", nullptr);
    // A wizard busy with its install answers later; the look is made again.
    if (wizard != nullptr && ::SendMessageTimeoutW(wizard, message, 0, 0, SMTO_ABORTIFHUNG, 300, &state) &&
        LOWORD(state) == page)
      return 0;
    ::Sleep(20);
  }
  return 1;
}

int SetWizardText(const wchar_t* text) {
  HWND box = FindFolderBox(::FindWindowW(L"TMain_Frm", nullptr));
  if (box == nullptr) return 1;
  return ::SendMessageTimeoutW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr) ? 0
                                                                                                                    : 1;
}

BOOL CALLBACK PrintStaticText(HWND child, LPARAM) {
  wchar_t name[32] = {};
  ::GetClassNameW(child, name, 32);
  if (std::wstring(name) == L"Static") {
    const std::string text = Utf8(WindowText(child));
    if (!text.empty()) std::puts(text.c_str());
  }
  return TRUE;
}

// The static texts a window of ours gives a screen reader (its labels), each
// line of a text on a line of its own.
void PrintAccessibleTexts(HWND window) {
  // Looked up at run time: oleacc's import library and uuid's both define
  // IID_IAccessible.
  using FromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
  static const auto from_window = reinterpret_cast<FromWindow>(
      reinterpret_cast<void*>(::GetProcAddress(::LoadLibraryW(L"oleacc.dll"), "AccessibleObjectFromWindow")));
  IAccessible* object = nullptr;
  if (from_window == nullptr ||
      FAILED(from_window(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&object))) ||
      object == nullptr)
    return;
  long count = 0;
  object->get_accChildCount(&count);
  for (long id = 1; id <= count; ++id) {
    VARIANT child;
    ::VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    VARIANT role;
    ::VariantInit(&role);
    if (object->get_accRole(child, &role) != S_OK || role.vt != VT_I4 || role.lVal != ROLE_SYSTEM_STATICTEXT) continue;
    BSTR name = nullptr;
    if (object->get_accName(child, &name) == S_OK && name != nullptr) {
      const std::string text = Utf8(name);
      ::SysFreeString(name);
      for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (end > at) std::puts(text.substr(at, end - at).c_str());
        at = end + 1;
      }
    }
  }
  object->Release();
}

bool IsOurs(HWND window) {
  wchar_t name[32] = {};
  ::GetClassNameW(window, name, 32);
  return name[0] == L'T' && ::IsWindowVisible(window);
}

BOOL CALLBACK PrintOurTexts(HWND child, LPARAM) {
  if (IsOurs(child)) PrintAccessibleTexts(child);
  return TRUE;
}

int PrintDialogTexts(const wchar_t* caption) {
  HWND dialog = ::FindWindowW(nullptr, caption);
  if (dialog == nullptr) dialog = ::FindWindowW(caption, nullptr);
  if (dialog == nullptr) return 1;
  ::EnumChildWindows(dialog, PrintStaticText, 0);
  ::CoInitialize(nullptr);
  if (IsOurs(dialog)) PrintAccessibleTexts(dialog);
  ::EnumChildWindows(dialog, PrintOurTexts, 0);
  ::CoUninitialize();
  return 0;
}

int DescribeOwner(const wchar_t* caption) {
  HWND window = ::FindWindowW(nullptr, caption);
  if (window == nullptr) return 1;
  HWND owner = ::GetWindow(window, GW_OWNER);
  if (owner == nullptr) {
    std::puts("none");
    return 0;
  }
  wchar_t name[64] = {};
  ::GetClassNameW(owner, name, 64);
  DWORD window_process = 0;
  DWORD owner_process = 0;
  ::GetWindowThreadProcessId(window, &window_process);
  ::GetWindowThreadProcessId(owner, &owner_process);
  std::printf("%s %s\n", Utf8(name).c_str(), window_process == owner_process ? "same" : "other");
  return 0;
}

int MoveWindowTo(const wchar_t* caption, int x, int y) {
  HWND window = ::FindWindowW(nullptr, caption);
  if (window == nullptr) return 1;
  return ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
}

int Redraw(const wchar_t* class_name) {
  HWND window = ::FindWindowW(class_name, nullptr);
  if (window == nullptr) return 1;
  return ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN) ? 0 : 1;
}

// Asks the wizard as Windows does before it shuts down; prints its answer
// (1: it may end, 0: it asks to wait).
int QueryEndSession() {
  HWND wizard = ::FindWindowW(L"TMain_Frm", nullptr);
  if (wizard == nullptr) return 1;
  DWORD_PTR answer = 0;
  if (::SendMessageTimeoutW(wizard, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer) == 0) return 1;
  std::printf("%d\n", answer != 0 ? 1 : 0);
  return 0;
}

int PrintProcesses() {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
    std::puts(Utf8(entry.szExeFile).c_str());
  }
  ::CloseHandle(snapshot);
  return 0;
}

int PrintRegistryValue(const std::string& key_path, const std::string& name) {
  const std::size_t slash = key_path.find('\\');
  const std::string root_name = key_path.substr(0, slash);
  HKEY root = root_name == "HKLM"   ? HKEY_LOCAL_MACHINE
              : root_name == "HKCU" ? HKEY_CURRENT_USER
              : root_name == "HKCR" ? HKEY_CLASSES_ROOT
                                    : nullptr;
  if (root == nullptr || slash == std::string::npos) return Usage();
  const auto key = zandor::win::RegKey::Open(root, key_path.substr(slash + 1), KEY_QUERY_VALUE);
  if (!key) return 1;
  if (const auto text = key.ReadString(name)) {
    std::puts(text->c_str());
    return 0;
  }
  if (const auto number = key.ReadDword(name)) {
    std::printf("%lu\n", static_cast<unsigned long>(*number));
    return 0;
  }
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  try {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"setres" && argc == 5) {
      zandor::test::SetRcData(Arg(argv, 2), Arg(argv, 3), zandor::win::ReadFileBytes(Arg(argv, 4)));
      return 0;
    }
    if (command == L"setversion" && argc == 4) {
      zandor::test::SetFileVersion(Arg(argv, 2), Arg(argv, 3), Arg(argv, 3));
      return 0;
    }
    if (command == L"window" && argc == 3) return DescribeWindow(argv[2]);
    if ((command == L"minimize" || command == L"iconic") && argc == 3) {
      HWND window = ::FindWindowW(argv[2], nullptr);
      if (window == nullptr) return 1;
      if (command == L"minimize") return ::ShowWindow(window, SW_MINIMIZE) >= 0 ? 0 : 1;
      std::printf("%d\n", ::IsIconic(window) ? 1 : 0);
      return 0;
    }
    if (command == L"shellfolder" && argc == 3) return PrintShellFolder(argv[2]);
    if (command == L"wizard" && argc == 2) return DescribeWizard();
    if (command == L"waitpage" && argc == 4)
      return WaitForPage(static_cast<unsigned>(_wtoi(argv[2])), static_cast<unsigned>(_wtoi(argv[3])));
    if (command == L"wizardtext" && argc == 3) return SetWizardText(argv[2]);
    if (command == L"dialogtext" && argc == 3) return PrintDialogTexts(argv[2]);
    if (command == L"owner" && argc == 3) return DescribeOwner(argv[2]);
    if (command == L"move" && argc == 5) return MoveWindowTo(argv[2], _wtoi(argv[3]), _wtoi(argv[4]));
    if (command == L"redraw" && argc == 3) return Redraw(argv[2]);
    if (command == L"processes" && argc == 2) return PrintProcesses();
    if (command == L"queryend" && argc == 2) return QueryEndSession();
    if (command == L"regvalue" && argc == 4) return PrintRegistryValue(Arg(argv, 2), Arg(argv, 3));
    if (command == L"probe" && argc == 4) return ProbeWizard(_wtoi(argv[2]), _wtoi(argv[3]));
    if (command == L"close" && argc == 3) {
      HWND window = ::FindWindowW(argv[2], nullptr);
      if (window == nullptr) return 1;
      return ::PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    return Usage();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "wintool: %s\n", error.what());
    return 1;
  }
}
