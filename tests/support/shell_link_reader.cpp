#include "shell_link_reader.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <stdexcept>

#include "win/text.h"
#include "win/unique.h"

namespace zandor::test {

namespace {

constexpr int kTextSize = MAX_PATH * 4;

std::string Describe(const std::wstring& file, const char* what, HRESULT hr) {
  char code[16];
  wsprintfA(code, "0x%08lX", static_cast<unsigned long>(hr));
  return std::string(what) + " " + win::Narrow(file) + ": " + code;
}

template <typename Link>
win::ComPtr<Link> LoadLink(const std::wstring& file) {
  win::ComPtr<Link> link;
  HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Link), link.put_void());
  if (FAILED(hr)) throw std::runtime_error(Describe(file, "no shell link object to read", hr));
  win::ComPtr<IPersistFile> persist;
  hr = link.As(persist);
  if (SUCCEEDED(hr)) hr = persist->Load(file.c_str(), STGM_READ);
  if (FAILED(hr)) throw std::runtime_error(Describe(file, "cannot load the link", hr));
  return link;
}

// IShellLinkA and IShellLinkW differ only in their character type. A field
// the link does not have reads as empty text.
template <typename Char, typename Link>
LinkFields<std::basic_string<Char>> Fields(Link* link) {
  Char text[kTextSize] = {};
  LinkFields<std::basic_string<Char>> fields;
  // The raw path: what the link holds, not what it resolves to now.
  if (FAILED(link->GetPath(text, kTextSize, nullptr, SLGP_RAWPATH))) text[0] = 0;
  fields.target = text;
  if (FAILED(link->GetWorkingDirectory(text, kTextSize))) text[0] = 0;
  fields.workdir = text;
  if (FAILED(link->GetArguments(text, kTextSize))) text[0] = 0;
  fields.args = text;
  return fields;
}

}  // namespace

LinkFields<std::wstring> ReadShellLinkW(const std::wstring& link_file) {
  const auto link = LoadLink<IShellLinkW>(link_file);
  auto fields = Fields<wchar_t>(link.get());
  // The shell item list holds the target in UTF-16 on every system, while
  // Wine keeps a link's plain path in the ANSI code page only, which cannot
  // hold a Chinese folder name on most systems.
  PIDLIST_ABSOLUTE items = nullptr;
  if (SUCCEEDED(link->GetIDList(&items)) && items != nullptr) {
    wchar_t path[kTextSize] = {};
    if (::SHGetPathFromIDListW(items, path)) fields.target = path;
    ::CoTaskMemFree(items);
  }
  return fields;
}

LinkFields<std::string> ReadShellLinkA(const std::wstring& link_file) {
  return Fields<char>(LoadLink<IShellLinkA>(link_file).get());
}

LinkFields<std::string> ReadShellLinkUtf8(const std::string& link_file) {
  const auto wide = ReadShellLinkW(win::Wide(link_file));
  return {win::Narrow(wide.target), win::Narrow(wide.workdir), win::Narrow(wide.args)};
}

}  // namespace zandor::test
