// floor_write PACKAGE FOLDER: the platform's floor for installing a package's
// files: what any installer of them must at least do. Untimed, the package
// file is read and its files inflated into memory; timed, each folder is made
// once (parents first) and each file written with one open, one write and
// one close, from memory, below FOLDER. Prints "floor ms=<wall time>
// files=<count> folders=<count> bytes=<count>".
#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/package_list.h"
#include "core/package_reader.h"
#include "core/utf8_text.h"
#include "win/text.h"
#include "win/unique.h"

namespace {

using zandor::win::UniqueHandle;

void Fail(const char* what) {
  std::fprintf(stderr, "floor_write: %s (error %lu)\n", what, ::GetLastError());
  std::exit(1);
}

std::vector<unsigned char> ReadWhole(const std::wstring& path) {
  UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) Fail("cannot open the package");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) Fail("cannot size the package");
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
  for (std::size_t at = 0; at < bytes.size();) {
    DWORD got = 0;
    const DWORD step = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
    if (!::ReadFile(file.get(), bytes.data() + at, step, &got, nullptr) || got == 0) Fail("cannot read the package");
    at += got;
  }
  return bytes;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor_write PACKAGE FOLDER\n");
    return 2;
  }
  const std::string folder = zandor::win::Narrow(argv[2]);
  const std::vector<unsigned char> package = ReadWhole(argv[1]);
  zandor::PackageParts parts;
  if (zandor::ReadPackage(package.data(), package.size(), parts) != zandor::PackageStatus::kOk) Fail("bad package");
  const std::vector<zandor::ListEntry> entries = zandor::ParseFileList(parts.list, parts.inflated_size);

  // Every file's bytes in memory, in the package's order.
  std::unique_ptr<unsigned char[]> blob(new unsigned char[parts.inflated_size]);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) Fail("inflateInit");
  z.next_in = const_cast<Bytef*>(parts.stream);
  z.avail_in = static_cast<uInt>(parts.stream_size);
  z.next_out = blob.get();
  z.avail_out = parts.inflated_size;
  if (inflate(&z, Z_FINISH) != Z_STREAM_END) Fail("inflate");
  inflateEnd(&z);

  // The paths, and each folder once, parents before their children (a set
  // of wide paths orders a parent before anything below it).
  std::vector<std::wstring> paths;
  std::set<std::wstring> folders;
  for (const auto& e : entries) {
    const std::string path = folder + "\\" + zandor::win::Utf8From936(e.path);
    paths.push_back(zandor::win::Wide(path));
    for (std::string_view part = zandor::utf8::WithoutTrailingSeparators(zandor::utf8::FolderPart(path));
         part.size() > folder.size(); part = zandor::utf8::WithoutTrailingSeparators(zandor::utf8::FolderPart(part)))
      folders.insert(zandor::win::Wide(std::string(part)));
  }

  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  ::CreateDirectoryW(zandor::win::Wide(folder).c_str(), nullptr);
  for (const std::wstring& f : folders)
    if (!::CreateDirectoryW(f.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
      Fail("cannot make a folder");
  std::size_t at = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    HANDLE file =
        ::CreateFileW(paths[i].c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("cannot create a file");
    DWORD written = 0;
    if (entries[i].size > 0 &&
        (!::WriteFile(file, blob.get() + at, entries[i].size, &written, nullptr) || written != entries[i].size))
      Fail("cannot write a file");
    ::CloseHandle(file);
    at += entries[i].size;
  }
  ::QueryPerformanceCounter(&end);
  std::printf("floor ms=%.1f files=%zu folders=%zu bytes=%u\n",
              1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart, entries.size(), folders.size(),
              parts.inflated_size);
  return 0;
}
