// extract_bench MODE PACKAGE FOLDER: one timed unpacking of a package file,
// mapped into memory as the installer's resource is, into FOLDER. Prints
// "MODE ms=<wall time> cpu_ms=<processor time, user and kernel> peak_mb=<peak
// working set> base_mb=<working set before>". Modes:
//   extract  ExtractPayload itself, headless, pumping messages per entry
//   verify   VerifyPayload alone: digest, list and the whole stream inflated
//            without writing
//   checked  VerifyPayload, then ExtractPayload of the verified package: what
//            an install that checks the package before touching the machine
//            does
//   lower    the least any unpacking must do: MD5 of the package, inflate in
//            a small cache-warm buffer, each file created and written
//   buffer   the design that inflates the whole blob into one fresh U-byte
//            buffer first, then writes the files from it
#include <windows.h>
#include <psapi.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/md5.h"
#include "core/package_list.h"
#include "core/package_reader.h"
#include "core/utf8_text.h"
#include "engine/extract_payload.h"
#include "win/files.h"
#include "win/text.h"
#include "win/unique.h"

namespace {

using zandor::win::UniqueHandle;

// The destructor body runs before the members are destroyed, so the view is unmapped first, then
// the mapping handle closes, then the file handle.
struct MappedFile {
  UniqueHandle file;
  UniqueHandle mapping;
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  ~MappedFile() {
    if (data != nullptr) ::UnmapViewOfFile(data);
  }
};

// Reads the last error on entry, so call it straight after the call that failed; for digest or
// inflate failures the number is only whatever was left over. Ending through exit skips the
// destructors of the callers' locals and leaves handles and views to the system.
void Fail(const char* what) {
  std::fprintf(stderr, "extract_bench: %s (error %lu)\n", what, ::GetLastError());
  std::exit(1);
}

void Map(const std::wstring& path, MappedFile& mapped) {
  mapped.file.reset(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!mapped.file) Fail("cannot open the package");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(mapped.file.get(), &size)) Fail("cannot size the package");
  // Zero for both size halves means the file's current size. An empty file cannot be mapped and
  // ends here.
  mapped.mapping.reset(::CreateFileMappingW(mapped.file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapped.mapping) Fail("cannot map the package");
  mapped.data = static_cast<const unsigned char*>(::MapViewOfFile(mapped.mapping.get(), FILE_MAP_READ, 0, 0, 0));
  if (mapped.data == nullptr) Fail("cannot view the package");
  mapped.size = static_cast<std::size_t>(size.QuadPart);
}

// User and kernel time of this process so far, in milliseconds: unlike the
// wall time, hardly moved by other work on a busy machine.
double ProcessorMs() {
  FILETIME created, ended, kernel, user;
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user)) Fail("no process times");
  // A FILETIME counts 100 ns ticks in two 32-bit halves, so 10,000 ticks make a millisecond:
  // 2,500,000 ticks give 250 ms.
  const auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  return (ticks(kernel) + ticks(user)) / 10000.0;
}

double Megabytes(SIZE_T bytes) { return bytes / (1024.0 * 1024.0); }

// The peak in these counters covers the whole life of the process, which is why one run times a
// single mode.
PROCESS_MEMORY_COUNTERS Memory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) Fail("no memory counters");
  return counters;
}

// Drains the queue and returns without waiting once it is empty, so it can be called between
// entries.
void PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void WriteWhole(const std::string& path, const unsigned char* data, std::size_t size) {
  UniqueHandle file(::CreateFileW(zandor::win::Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) Fail("cannot create a file");
  DWORD written = 0;
  // An empty entry still leaves a file, since CREATE_ALWAYS has already made it or cut an old one
  // to nothing.
  if (size > 0 && !::WriteFile(file.get(), data, static_cast<DWORD>(size), &written, nullptr)) Fail("cannot write");
}

struct Unpacking {
  zandor::PackageParts parts;
  std::vector<zandor::ListEntry> entries;
};

// Shared by the lower and buffer modes, so both pay for the same MD5 pass. The first 32 bytes of
// the package are the digest in hex, taken over everything after them and compared as text before
// anything is parsed.
Unpacking Open(const MappedFile& package) {
  Unpacking u;
  const std::string digest = zandor::MD5ToHex(zandor::MD5OfBuffer(package.data + 32, package.size - 32));
  if (digest != std::string(reinterpret_cast<const char*>(package.data), 32)) Fail("digest mismatch");
  if (zandor::ReadPackage(package.data, package.size, u.parts) != zandor::PackageStatus::kOk) Fail("bad package");
  u.entries = zandor::ParseFileList(u.parts.list, u.parts.inflated_size);
  return u;
}

// CreateFileW does not create missing folders, so this runs before the first file is written.
// Entry paths are code page 936 and are converted before being joined to the folder.
void MakeFolders(const std::string& folder, const Unpacking& u) {
  for (const auto& e : u.entries)
    zandor::win::ForceDirectories(
        std::string(zandor::utf8::FolderPart(folder + "\\" + zandor::win::Utf8From936(e.path))));
}

void LowerBound(const MappedFile& package, const std::string& folder) {
  const Unpacking u = Open(package);
  MakeFolders(folder, u);
  z_stream z{};
  inflateInit(&z);
  // zlib's input pointer is not const by default, but inflate only reads through it. The whole
  // stream is handed over at once, so the loops below never refill input.
  z.next_in = const_cast<Bytef*>(u.parts.stream);
  z.avail_in = static_cast<uInt>(u.parts.stream_size);
  std::vector<unsigned char> chunk(256 * 1024);
  // The entries lie back to back in one stream, so a single inflate state runs across all of them,
  // and list order must be stream order.
  for (const auto& e : u.entries) {
    UniqueHandle file(::CreateFileW(zandor::win::Wide(folder + "\\" + zandor::win::Utf8From936(e.path)).c_str(),
                                    GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    if (!file) Fail("cannot create a file");
    for (std::uint32_t left = e.size; left > 0;) {
      // Capping the output at what is left of the entry stops inflate exactly on the file
      // boundary. With the 256 KiB chunk, a 600 KiB file takes steps of 256, 256 and 88 KiB.
      const uInt step = std::min<uInt>(left, static_cast<uInt>(chunk.size()));
      z.next_out = chunk.data();
      z.avail_out = step;
      // One call may return before the step is full; next_out and avail_out carry on from where it
      // stopped.
      while (z.avail_out > 0)
        if (inflate(&z, Z_NO_FLUSH) < 0) Fail("inflate");
      DWORD written = 0;
      if (!::WriteFile(file.get(), chunk.data(), step, &written, nullptr)) Fail("cannot write");
      left -= step;
    }
  }
  inflateEnd(&z);
}

void WholeBuffer(const MappedFile& package, const std::string& folder) {
  const Unpacking u = Open(package);
  MakeFolders(folder, u);
  // Plain new leaves the bytes uninitialised, so the buffer is not filled once before inflating
  // writes to it.
  std::unique_ptr<unsigned char[]> blob(new unsigned char[u.parts.inflated_size]);
  // Holds the buffer's capacity going in and the number of bytes produced coming out.
  uLongf size = u.parts.inflated_size;
  if (uncompress(blob.get(), &size, u.parts.stream, static_cast<uLong>(u.parts.stream_size)) != Z_OK) Fail("inflate");
  // Running offset of the current entry: sizes 300, 0 and 500 start at 0, 300 and 300.
  std::size_t at = 0;
  for (const auto& e : u.entries) {
    WriteWhole(folder + "\\" + e.path, blob.get() + at, e.size);
    at += e.size;
  }
}

zandor::engine::ExtractionJob JobFor(zandor::PackageSource& package, const std::string& folder) {
  zandor::engine::ExtractionJob job;
  job.source = &package;
  job.install_path = [folder] { return folder; };
  job.area_id = "160";
  job.show_failure = [](const std::string& text) {
    std::fprintf(stderr, "extract_bench: %s\n", text.c_str());
    std::exit(1);
  };
  return job;
}

void Extract(const MappedFile& package, const std::string& folder) {
  zandor::MemoryPackageSource source(package.data, package.size);
  if (!zandor::engine::ExtractPayload(JobFor(source, folder)).completed) Fail("extraction did not complete");
}

void Verify(const MappedFile& package, const std::string& folder) {
  zandor::MemoryPackageSource source(package.data, package.size);
  zandor::engine::VerifyPayload(JobFor(source, folder));
}

void Checked(const MappedFile& package, const std::string& folder) {
  zandor::MemoryPackageSource source(package.data, package.size);
  zandor::engine::ExtractionJob job = JobFor(source, folder);
  const zandor::PackageLayout layout = zandor::engine::VerifyPayload(job);
  job.verified = &layout;
  if (!zandor::engine::ExtractPayload(job).completed) Fail("extraction did not complete");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: extract_bench extract|verify|checked|lower|buffer PACKAGE FOLDER\n");
    return 2;
  }
  const std::wstring mode = argv[1];
  const std::string folder = zandor::win::Narrow(argv[3]);
  MappedFile package;
  Map(argv[2], package);
  PumpMessages();  // the message queue exists before the clock starts
  // Taken after mapping but before the mode runs; package pages read later through the view count
  // towards the peak.
  const PROCESS_MEMORY_COUNTERS before = Memory();
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  // The processor clock is read outside the wall clock at both ends, so its interval encloses the
  // timed one.
  const double cpu_start = ProcessorMs();
  ::QueryPerformanceCounter(&start);
  if (mode == L"extract")
    Extract(package, folder);
  else if (mode == L"verify")
    Verify(package, folder);
  else if (mode == L"checked")
    Checked(package, folder);
  else if (mode == L"lower")
    LowerBound(package, folder);
  else if (mode == L"buffer")
    WholeBuffer(package, folder);
  else
    return 2;
  ::QueryPerformanceCounter(&end);
  const double cpu_ms = ProcessorMs() - cpu_start;
  const PROCESS_MEMORY_COUNTERS after = Memory();
  // The 1000.0 makes the division floating point: 30,000,000 counts at 10,000,000 per second print
  // as 3000.0 ms.
  std::printf("%ls ms=%.1f cpu_ms=%.1f peak_mb=%.1f base_mb=%.1f\n", mode.c_str(),
              1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart, cpu_ms,
              Megabytes(after.PeakWorkingSetSize), Megabytes(before.WorkingSetSize));
  return 0;
}
