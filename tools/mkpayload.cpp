// mkpayload: packs a folder of client files into the package an installer
// carries, or checks a package.
//
//   mkpayload -o OUT [--appdata DIR] [--level N] [--skip-unpackable] DIR
//   mkpayload --check FILE
//   mkpayload --client-version VERSION PACKAGE
//   mkpayload --attach PACKAGE INSTALLER [--unverified]
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host_text.h"
#include "package_attach.h"
#include "package_builder.h"
#include "package_check.h"

namespace fs = std::filesystem;
using zandor::tools::PackOptions;
using zandor::tools::Utf8;

namespace {

constexpr char kUsage[] =
    "usage: mkpayload -o OUT [--appdata DIR] [--level N] [--skip-unpackable] DIR\n"
    "       mkpayload --check FILE\n"
    "       mkpayload --client-version VERSION PACKAGE\n"
    "       mkpayload --attach PACKAGE INSTALLER [--unverified]\n"
    "Packs every regular file below DIR into the package OUT; files below the\n"
    "--appdata folder go to the player's per-user data folder. What cannot be\n"
    "packed (a dangling link, a link to a folder, a fifo) is an error, or with\n"
    "--skip-unpackable a warning naming it. N is the zlib\n"
    "level, 0 to 9 (default 6). Times are the files' modification times in UTC,\n"
    "no later than SOURCE_DATE_EPOCH when that is set. --check verifies FILE, a\n"
    "package or a built installer, and lists its entries. --attach verifies\n"
    "PACKAGE as --check does, puts it after the linked, unsigned INSTALLER's\n"
    "image (replacing a package put there before) and names it in its\n"
    "SETUP_DATA record; sign the installer afterwards. --unverified attaches a\n"
    "damaged package all the same (for tests of the installer's own checks).\n"
    "--client-version fails unless PACKAGE's zandor.exe has a file version of\n"
    "at least VERSION (the installer's own).\n";

// Exit code 2 marks a wrong command line; work that fails with an exception gives 1.
int Usage(const std::string& problem) {
  std::cerr << "mkpayload: " << problem << "\n" << kUsage;
  return 2;
}

// Unset and empty both give nullopt, which means no limit on file times. Trailing characters, as
// in "12x", throw instead of being dropped.
std::optional<std::int64_t> SourceDateEpoch() {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != '\0') throw zandor::tools::ToolError(std::string("SOURCE_DATE_EPOCH \"") + text + "\" is not a number");
  return value;
}

// The list is complete before the package is written, and the printed total adds up the sizes of
// the listed files, not the size of OUT.
int Pack(const PackOptions& options) {
  const auto files = zandor::tools::CollectFiles(options);
  zandor::tools::WritePackage(options, files);
  std::uint64_t total = 0;
  for (const auto& f : files) total += f.size;
  std::cout << Utf8(options.output) << ": " << files.size() << " files, " << total << " bytes\n";
  return 0;
}

int Run(const std::vector<fs::path>& args) {
  if (args.size() == 2 && args[0] == "--check") return zandor::tools::CheckPackage(args[1], std::cout, std::cerr);
  if (!args.empty() && args[0] == "--client-version") {
    if (args.size() != 3) return Usage("--client-version takes VERSION and PACKAGE");
    return zandor::tools::RequireClientVersion(args[2], Utf8(args[1]), std::cout, std::cerr);
  }
  if (!args.empty() && args[0] == "--attach") {
    const bool verify = !(args.size() == 4 && args[3] == "--unverified");
    if (args.size() != 3 && verify) return Usage("--attach takes PACKAGE and INSTALLER");
    zandor::tools::AttachPackage(args[1], args[2], verify, std::cout, std::cerr);
    return 0;
  }
  PackOptions options;
  std::optional<fs::path> input;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const fs::path& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "-o" && has_value) {
      options.output = args[++i];
    } else if (arg == "--skip-unpackable") {
      options.skip_unpackable = true;
    } else if (arg == "--appdata" && has_value) {
      options.appdata = args[++i];
    } else if (arg == "--level" && has_value) {
      const std::string level = Utf8(args[++i]);
      if (level.size() != 1 || level[0] < '0' || level[0] > '9') return Usage("--level takes 0 to 9, not " + level);
      options.level = level[0] - '0';
    } else if (!Utf8(arg).starts_with("-") && !input) {
      input = arg;
    } else {
      return Usage("unexpected " + Utf8(arg));
    }
  }
  if (options.output.empty() || !input) return Usage("-o OUT and DIR are needed");
  options.input = *input;
  options.source_date_epoch = SourceDateEpoch();
  return Pack(options);
}

int RunReporting(const std::vector<fs::path>& args) {
  try {
    return Run(args);
  } catch (const fs::filesystem_error& e) {
    // The path and the reason, without the library's own words.
    std::cerr << "mkpayload: " << Utf8(e.path1());
    if (!e.path2().empty()) std::cerr << " and " << Utf8(e.path2());
    std::cerr << ": " << e.code().message() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "mkpayload: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

#ifdef _WIN32
// Wide arguments, so names in any language reach the packer intact.
int wmain(int argc, wchar_t** argv) { return RunReporting(std::vector<fs::path>(argv + 1, argv + argc)); }
#else
// Starts after the program's own name; with no arguments Run gets an empty list and asks for -o
// and DIR.
int main(int argc, char** argv) { return RunReporting(std::vector<fs::path>(argv + 1, argv + argc)); }
#endif
