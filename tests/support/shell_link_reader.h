// Reading a shell link (.lnk) file back through the shell's link object, to
// see what a link made by the installer really holds.
#pragma once

#include <string>

namespace zandor::test {

template <typename Text>
struct LinkFields {
  Text target;
  Text workdir;
  Text args;
};

// Through IShellLinkW, the target from the link's shell item list: the exact
// texts, whatever the system's code page.
// Throws a std::runtime_error naming the file when it cannot be read.
LinkFields<std::wstring> ReadShellLinkW(const std::wstring& link_file);

// Through IShellLinkA: the texts in the system's ANSI code page.
LinkFields<std::string> ReadShellLinkA(const std::wstring& link_file);

// A UTF-8 view of ReadShellLinkW, for comparing with installer paths.
LinkFields<std::string> ReadShellLinkUtf8(const std::string& link_file);

}  // namespace zandor::test
