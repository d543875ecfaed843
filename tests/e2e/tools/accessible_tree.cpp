// What a screen reader reads in the wizard, for the end-to-end tests:
//   accessible_tree   prints each child of the wizard's accessible client
//                     object in reading order as ROLE<tab>NAME<tab>VALUE
//                     (UTF-8; ROLE a word: button, text, progress, edit,
//                     checkbox, or the MSAA number); exits 1 without a
//                     wizard or when it does not answer.
// Wine does not carry accessible objects between processes, so the wizard
// walks its own and hands over the text (its state message, wparam 2).
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size : 0, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::string RoleWord(long role) {
  switch (role) {
    case ROLE_SYSTEM_PUSHBUTTON:
      return "button";
    case ROLE_SYSTEM_STATICTEXT:
      return "text";
    case ROLE_SYSTEM_PROGRESSBAR:
      return "progress";
    case ROLE_SYSTEM_TEXT:
      return "edit";
    case ROLE_SYSTEM_CHECKBUTTON:
      return "checkbox";
    default:
      return std::to_string(role);
  }
}

}  // namespace

int wmain(int argc, wchar_t**) {
  if (argc != 1) {
    std::fputs("usage: accessible_tree\n", stderr);
    return 2;
  }
  HWND wizard = ::FindWindowW(L"TMain_Frm", nullptr);
  if (wizard == nullptr) return 1;
  DWORD_PTR atom = 0;
  if (!::SendMessageTimeoutW(wizard, ::RegisterWindowMessageW(L"zandor.wizard.state"), 2, 0, SMTO_ABORTIFHUNG, 5000,
                             &atom) ||
      atom == 0)
    return 1;
  wchar_t text[256] = {};
  const UINT length = ::GlobalGetAtomNameW(static_cast<ATOM>(atom), text, 256);
  ::GlobalDeleteAtom(static_cast<ATOM>(atom));
  std::wstring rest(text, length);
  for (std::size_t end; (end = rest.find(L'\n')) != std::wstring::npos; rest.erase(0, end + 1)) {
    const std::wstring line = rest.substr(0, end);
    const std::size_t tab = line.find(L'\t');
    std::printf("%s%s\n", RoleWord(std::wcstol(line.c_str(), nullptr, 10)).c_str(),
                Utf8(tab == std::wstring::npos ? L"" : line.substr(tab)).c_str());
  }
  return 0;
}
