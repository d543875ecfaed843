// link_bench FOLDER [ROUNDS]: the client's link saved ROUNDS times (default
// 20) into FOLDER each way, the two ways interleaved: through the link
// object's own file saving (IPersistFile::Save), and as the installer saves
// it (the object's stream into memory, the file written in one piece, the
// shell told). Prints the median and best time of each in milliseconds, and
// whether the two files read back the same: target, working folder and
// arguments through the shell's link object, and byte for byte.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win/shell_link.h"
#include "win/text.h"
#include "win/unique.h"

namespace {

double NowMs() {
  LARGE_INTEGER frequency, now;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

struct Fields {
  std::wstring target, workdir, args;
  bool operator==(const Fields&) const = default;
};

Fields ReadBack(const std::wstring& file) {
  zandor::win::ComPtr<IShellLinkW> link;
  zandor::win::ComPtr<IPersistFile> persist;
  Fields f;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())) ||
      FAILED(link.As(persist)) || FAILED(persist->Load(file.c_str(), STGM_READ)))
    return f;
  wchar_t text[MAX_PATH * 2] = {};
  if (SUCCEEDED(link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) f.target = text;
  text[0] = 0;
  if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH * 2))) f.workdir = text;
  text[0] = 0;
  if (SUCCEEDED(link->GetArguments(text, MAX_PATH * 2))) f.args = text;
  return f;
}

std::string Bytes(const std::wstring& file) {
  std::ifstream in(zandor::win::Narrow(file).c_str(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::string folder = zandor::win::Narrow(argv[1]);
  const int rounds = argc > 2 ? _wtoi(argv[2]) : 20;
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::string target = folder + "\\client\\zandor.exe";
  const std::string through_shell = folder + "\\shell.lnk", through_stream = folder + "\\stream.lnk";
  std::vector<double> shell_ms, stream_ms;
  for (int i = 0; i < rounds; ++i) {
    for (int k = 0; k < 2; ++k) {
      const bool shell = (i + k) % 2 == 0;
      const double t0 = NowMs();
      zandor::win::ShellLink link;
      link.SetTarget(target);
      link.SetWorkingFolder(folder + "\\client\\");
      const bool saved = shell ? link.SaveThroughShell(through_shell) : link.Save(through_stream);
      const double t1 = NowMs();
      if (!saved) {
        std::printf("saving failed\n");
        return 1;
      }
      (shell ? shell_ms : stream_ms).push_back(t1 - t0);
    }
  }
  const std::wstring a = zandor::win::Wide(through_shell), b = zandor::win::Wide(through_stream);
  const bool same_fields = ReadBack(a) == ReadBack(b) && !ReadBack(a).target.empty();
  const bool same_bytes = Bytes(a) == Bytes(b) && !Bytes(a).empty();
  std::printf("IPersistFile::Save          median %6.2f ms  best %6.2f ms\n", Median(shell_ms),
              *std::min_element(shell_ms.begin(), shell_ms.end()));
  std::printf("stream, file, change notice median %6.2f ms  best %6.2f ms\n", Median(stream_ms),
              *std::min_element(stream_ms.begin(), stream_ms.end()));
  std::printf("read back: target, working folder, arguments %s; bytes %s\n", same_fields ? "the same" : "DIFFER",
              same_bytes ? "the same" : "differ");
  ::CoUninitialize();
  return same_fields ? 0 : 1;
}
