// lnkdump FILE.lnk: prints what a shell link holds, for the end-to-end tests
// to check the installer's shortcuts. Writes three UTF-8 lines
// "target=...", "workdir=..." and "args=..." and exits 0; on any error it
// writes the reason to standard error and exits 1.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <objbase.h>

#include <cstdio>
#include <exception>
#include <string>

#include "shell_link_reader.h"
#include "win/text.h"

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

void Write(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Bytes as they are: UTF-8 with "\n" line ends, whatever the console.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  if (argc != 2) {
    Write(stderr, "usage: lnkdump FILE.lnk\n");
    return 1;
  }
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    Write(stderr, "lnkdump: COM cannot be initialised\n");
    return 1;
  }
  int status = 0;
  try {
    const auto link = zandor::test::ReadShellLinkW(argv[1]);
    Write(stdout,
          "target=" + Utf8(link.target) + "\nworkdir=" + Utf8(link.workdir) + "\nargs=" + Utf8(link.args) + "\n");
  } catch (const std::exception& error) {
    // The reader's messages are UTF-8, like every path of the model.
    Write(stderr, "lnkdump: " + Utf8(zandor::win::Wide(error.what())) + "\n");
    status = 1;
  }
  ::CoUninitialize();
  return status;
}
