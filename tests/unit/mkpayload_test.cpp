// The package builder as a publisher runs it: real folders in, a package
// out, read back with the installer's own reader; and --check on good and
// bad packages.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/blob_inflater.h"
#include "core/package_list.h"
#include "core/package_reader.h"
#include "core/package_writer.h"

namespace zandor {
namespace {

namespace fs = std::filesystem;

// exit_code is -1 when the command did not end by exiting. The tests expect 0, 1 or 2, so that
// value fails them all.
struct Result {
  int exit_code;
  std::string out;
  std::string err;
};

// Binary mode keeps the CR LF pairs and zero bytes of a package as they are. A file that cannot be
// opened gives an empty string rather than an error, so a failed read shows up in the comparison
// that follows.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The unnamed stream closes at the end of its statement, so the bytes
// are written out before the caller goes on to set the file's time or size.
void WriteAll(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Gives each test a folder of its own under the system's temporary folder. Inputs, packages and
// the captured output all live there and go away with it.
class Mkpayload : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep tests that run at the same time in separate
    // processes out of each other's folder.
    root_ = fs::temp_directory_path() / ("mkpayload_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a run that was killed may have left a folder of this name.
    // Its files would otherwise be packed or found as output.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the builder through the shell and waits for it. The environment text goes in front of the
  // command as NAME=value, which sets it for this one process. Both output files are overwritten
  // by the next call, so their text is read into the Result here.
  Result Run(const std::string& arguments, const std::string& environment = "") const {
    const fs::path out = root_ / "stdout";
    const fs::path err = root_ / "stderr";
    // ZANDOR_MKPAYLOAD is a string literal set by the build, so the compiler joins it with the
    // quotes beside it. The arguments go in unquoted: callers wrap their paths with Q.
    const std::string command =
        environment + " '" ZANDOR_MKPAYLOAD "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    // system() returns a wait status, not an exit code. The code inside it has a meaning only if
    // WIFEXITED holds.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
  }

  // A file with the time 2014-07-18 12:17:54 UTC.
  fs::path Make(const std::string& relative, const std::string& bytes) const {
    const fs::path file = root_ / relative;
    // The write comes before the time is set, as writing would move the time to now.
    WriteAll(file, bytes);
    const auto when = std::chrono::sys_seconds(std::chrono::seconds(1405685874));
    fs::last_write_time(file, std::chrono::file_clock::from_sys(when));
    return file;
  }

  // Single quotes keep the shell from splitting or expanding the path. An apostrophe in the path
  // would end the quoting, so the tests pass the folder that holds an oddly named file, not the
  // file itself.
  std::string Q(const fs::path& p) const { return "'" + p.string() + "'"; }

  fs::path root_;
};

TEST_F(Mkpayload, PacksAFolderTheInstallerReadsBackAndChecksIt) {
  Make("client/zandor.exe", "MZ client");
  Make("client/download/engine.dll", std::string(100000, 'e'));
  Make("client/empty.txt", "");
  Make("client/\xE8\xAF\xB4\xE6\x98\x8E.txt", "notes");  // "说明.txt" in UTF-8
  Make("user/skins/a.png", "PNG");
  const fs::path package = root_ / "out.bin";
  const Result packed = Run("-o " + Q(package) + " --appdata " + Q(root_ / "user") + " " + Q(root_ / "client"));
  ASSERT_EQ(packed.exit_code, 0) << packed.err;

  const std::string bytes = ReadAll(package);
  PackageParts parts;
  // The list below holds the time as a DOS date and time. The date is (2014-1980)<<9 | 7<<5 | 18 =
  // 17650, the time 12<<11 | 17<<5 | 54/2 = 25147, and 17650 x 65536 + 25147 = 1156735547. Seconds
  // are stored halved, so an even second such as 54 comes back unchanged.
  ASSERT_EQ(ReadPackage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), parts), PackageStatus::kOk);
  // Per-user files first; each group in the byte order of its 936 names.
  EXPECT_EQ(parts.list,
            "skins\\a.png|appdata|3|1156735547|md5:55505ba281b015ec31f03ccb151b2a34\r\n"
            "download\\engine.dll|install|100000|1156735547|md5:af544b06f2fc16a46f869a86e1a1dc4e\r\n"
            "empty.txt|install|0|1156735547|md5:d41d8cd98f00b204e9800998ecf8427e\r\n"
            "zandor.exe|install|9|1156735547|md5:715f97cb18781b5502bada2b49044587\r\n"
            "\xCB\xB5\xC3\xF7.txt|install|5|1156735547|md5:4358b5009c67d0e31d7fbf1663fcd3bf\r\n");
  // The files' bytes follow each other in list order with nothing between them, so the sizes in
  // the list are what separates them. empty.txt adds nothing: 3 + 100000 + 0 + 9 + 5 = 100017
  // bytes.
  const std::string blob_expected = "PNG" + std::string(100000, 'e') + "MZ client" + "notes";
  BlobInflater inflater(parts.stream, parts.stream_size, parts.inflated_size);
  std::string blob(parts.inflated_size, '\0');
  inflater.Read(reinterpret_cast<unsigned char*>(blob.data()), blob.size());
  // Called after exactly inflated_size bytes were read, so the stream is also checked at its end
  // and not just for the bytes compared below.
  inflater.Finish();
  EXPECT_EQ(blob, blob_expected);
  // 78 9C is the zlib header for deflate with a 32 KiB window at the default level. No --level was
  // given in this run.
  EXPECT_EQ(parts.stream[0], 0x78);
  EXPECT_EQ(parts.stream[1], 0x9C);

  // Packs the same folders under another output name, so the comparison also shows that the name
  // of the package does not get into its bytes.
  const Result again =
      Run("-o " + Q(root_ / "again.bin") + " --appdata " + Q(root_ / "user") + " " + Q(root_ / "client"));
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(ReadAll(root_ / "again.bin"), bytes) << "the same input gives the same bytes";

  const Result checked = Run("--check " + Q(package));
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  EXPECT_NE(checked.out.find("5 entries"), std::string::npos) << checked.out;
  // The check prints the list's time in readable form and, in the next expectation, the name in
  // UTF-8 although the list holds it in code page 936.
  EXPECT_NE(checked.out.find("appdata           3  2014-07-18 12:17:54  skins\\a.png"), std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find("install           5  2014-07-18 12:17:54  \xE8\xAF\xB4\xE6\x98\x8E.txt"),
            std::string::npos)
      << checked.out;
}

TEST_F(Mkpayload, AppDataFolderInsideTheClientFolderIsPackedOnceAndLevelsDiffer) {
  Make("client/a.txt", std::string(5000, 'a'));
  Make("client/user/b.txt", "b");
  const Result packed =
      Run("-o " + Q(root_ / "p0.bin") + " --level 0 --appdata " + Q(root_ / "client/user") + " " + Q(root_ / "client"));
  ASSERT_EQ(packed.exit_code, 0) << packed.err;
  const std::string bytes = ReadAll(root_ / "p0.bin");
  PackageParts parts;
  ASSERT_EQ(ReadPackage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), parts), PackageStatus::kOk);
  // b.txt appears relative to the --appdata folder and not a second time as user\b.txt for the
  // install folder. The per-user entry comes first although "a.txt" sorts before "b.txt".
  EXPECT_EQ(parts.list,
            "b.txt|appdata|1|1156735547|md5:92eb5ffee6ae2fec3ad71c777531578f\r\na.txt|install|5000|1156735547|md5:"
            "7aaa7dec709fa4fa82f3746abfd80bdb\r\n");
  // The two files hold 5001 bytes. Compressed, five thousand equal letters would shrink to a small
  // fraction of that, so a stream above 5000 bytes shows that the level reached the compressor.
  EXPECT_GT(parts.stream_size, 5000u) << "level 0 stores";
}

TEST_F(Mkpayload, SourceDateEpochCapsTheTimes) {
  // Make dates the file 2014, later than the 1999 limit passed below, so the limit has to replace
  // the file's own time.
  Make("client/a.txt", "a");
  // 1999-12-31 23:59:58 UTC
  const Result packed = Run("-o " + Q(root_ / "p.bin") + " " + Q(root_ / "client"), "SOURCE_DATE_EPOCH=946684798");
  ASSERT_EQ(packed.exit_code, 0) << packed.err;
  // The capped time is (1999-1980)<<9 | 12<<5 | 31 = 10143 for the date and 23<<11 | 59<<5 | 58/2
  // = 49021 for the time: 10143 x 65536 + 49021 = 664780669. The search works on the raw package
  // because the list is stored uncompressed.
  EXPECT_NE(ReadAll(root_ / "p.bin").find("a.txt|install|1|664780669|md5:0cc175b9c0f1b6a831c399e269772661\r\n"),
            std::string::npos);
}

TEST_F(Mkpayload, RefusesWhatThePackageCannotCarryNamingTheFile) {
  // Every name here can be made on Linux, where a backslash or a colon is an ordinary character.
  // The third field is a part of the message that tells this refusal from the others.
  const struct {
    const char* name;
    const char* file;
    const char* why;
  } cases[] = {
      {"bar", "a|b.txt", "\"|\""},
      {"apostrophe", "it's.txt", "apostrophes"},
      {"quotation mark", "say\"hi\".txt", "quotation marks"},
      {"colon", "a:b.txt", "Windows file name"},
      {"backslash", "a\\b.txt", "Windows file name"},
      {"no 936 form", "\xF0\x9F\x8E\xAE.txt", "code page 936"},
      {"not UTF-8", "\xFF.txt", "code page 936"},
      {"dots only", "sub/...", "dots"},
      {"device with an extension", "sub/Aux.txt", "name devices"},
      {"device without one", "nul", "name devices"},
      {"device as a folder", "lpt1/x.txt", "name devices"},
  };
  for (const auto& c : cases) {
    // Leaves the bad file as the only one in the folder, so the refusal cannot come from an
    // earlier case.
    fs::remove_all(root_ / "client");
    const fs::path file = Make(std::string("client/") + c.file, "x");
    const Result r = Run("-o " + Q(root_ / "p.bin") + " " + Q(root_ / "client"));
    EXPECT_EQ(r.exit_code, 1) << c.name;
    // The message must hold the path byte for byte, even where the name is not valid UTF-8.
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(fs::exists(root_ / "p.bin")) << c.name;
  }
}

TEST_F(Mkpayload, RefusesNamesWindowsTakesForOneFileAndMoreThan4GiB) {
  // Each pair is one file on Windows: mkpayload names both.
  const struct {
    const char* name;
    const char* a;
    const char* b;
  } pairs[] = {
      {"ASCII case", "Readme.txt", "README.TXT"},
      {"Cyrillic case", "\xD0\x94.txt", "\xD0\xB4.txt"},                    // Д.txt, д.txt
      {"Greek case in a folder name", "\xCE\xA9/a.txt", "\xCF\x89/a.txt"},  // Ω/, ω/
      {"full-width Latin case", "\xEF\xBC\xA1.txt", "\xEF\xBD\x81.txt"},    // Ａ, ａ
  };
  Result r;
  for (const auto& c : pairs) {
    fs::remove_all(root_ / "client");
    const fs::path a = Make(std::string("client/") + c.a, "1");
    // Both files exist side by side only on a file system that tells letter case apart. Elsewhere
    // the second would replace the first and there would be no clash to find.
    const fs::path b = Make(std::string("client/") + c.b, "2");
    r = Run("-o " + Q(root_ / "p.bin") + " " + Q(root_ / "client"));
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_NE(r.err.find(a.string()), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(b.string()), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("letter case"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(fs::exists(root_ / "p.bin")) << c.name;
  }
  // "name", "name." and "name ": the last two cannot be made at all.
  for (const char* name : {"name.", "name ", "dir./a", "dir /a"}) {
    fs::remove_all(root_ / "client");
    // A plain "name" stands beside each case. The expected message is still the one about the
    // ending, not the one about two names for one file.
    Make("client/name", "1");
    const fs::path file = Make(std::string("client/") + name, "2");
    r = Run("-o " + Q(root_ / "p.bin") + " " + Q(root_ / "client"));
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << name << ": " << r.err;
    EXPECT_NE(r.err.find("ends in a dot or a space"), std::string::npos) << name << ": " << r.err;
    EXPECT_FALSE(fs::exists(root_ / "p.bin")) << name;
  }

  fs::remove_all(root_ / "client");
  // Sparse files: nothing of them is read before the sizes are refused.
  for (const char* name : {"client/big1", "client/big2"}) {
    Make(name, "");
    // Two files of 2^31 bytes make 4294967296, one more than the 4294967295 the message names.
    // Each alone is within the limit, so it is the sum that is refused.
    fs::resize_file(root_ / name, std::uintmax_t{1} << 31);
  }
  r = Run("-o " + Q(root_ / "p.bin") + " " + Q(root_ / "client"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("4294967295"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(root_ / "p.bin"));
}

// Nothing is left out silently: what cannot be packed fails the packing,
// named; --skip-unpackable packs the rest and names what it left out.
TEST_F(Mkpayload, WhatCannotBePackedFailsNamedUnlessSkipped) {
  const struct {
    const char* name;
    // The function returns void because ASSERT_EQ leaves its function with a plain return. A
    // failure inside the fifo case ends that lambda, and the loop goes on.
    std::function<void(const fs::path&)> make;
    const char* why;
  } cases[] = {
      {"dangling link", [](const fs::path& p) { fs::create_symlink("missing.dll", p); }, "dangling link"},
      {"link to a folder", [this](const fs::path& p) { fs::create_directory_symlink(root_ / "elsewhere", p); },
       "link to a folder"},
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "fifo"},
  };
  // Lies outside the client folder, so it outlasts the cleaning at the start of each turn:
  // remove_all deletes a link itself and does not follow it.
  Make("elsewhere/inside.txt", "not packed through the link");
  for (const auto& c : cases) {
    fs::remove_all(root_ / "client");
    Make("client/zandor.exe", "MZ");
    const fs::path odd = root_ / "client" / "odd";
    c.make(odd);
    Result r = Run("-o " + Q(root_ / "p.bin") + " " + Q(root_ / "client"));
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_NE(r.err.find(odd.string() + ": "), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(fs::exists(root_ / "p.bin")) << c.name;

    r = Run("-o " + Q(root_ / "p.bin") + " --skip-unpackable " + Q(root_ / "client"));
    EXPECT_EQ(r.exit_code, 0) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("warning: left out " + odd.string()), std::string::npos) << c.name << ": " << r.err;
    // The count covers zandor.exe alone; the entry that was left out is not in it.
    EXPECT_NE(r.out.find("1 files"), std::string::npos) << c.name << ": " << r.out;
    // The next turn expects its refused packing to leave no package, which would fail on the one
    // just made here.
    fs::remove(root_ / "p.bin");
  }
  // A link to a file packs the file's bytes under the link's name.
  fs::remove_all(root_ / "client");
  Make("client/zandor.exe", "MZ");
  fs::create_symlink(root_ / "elsewhere" / "inside.txt", root_ / "client" / "linked.txt");
  ASSERT_EQ(Run("-o " + Q(root_ / "p.bin") + " " + Q(root_ / "client")).exit_code, 0);
  // 27 is the length of the text in inside.txt, so the size comes from the file behind the link
  // and not from the link.
  EXPECT_NE(ReadAll(root_ / "p.bin").find("linked.txt|install|27|"), std::string::npos);
}

// SIGINT and SIGTERM while the package is written leave no OUT.partial.
TEST_F(Mkpayload, AnInterruptedPackingLeavesNoPartialFile) {
  // A sparse file: gigabytes to compress at level 9, nothing on the disk.
  Make("client/big.dat", "");
  // 3 x 2^30 = 3221225472 bytes stay below the 4294967295 limit, so the packing starts instead of
  // being refused for its size.
  fs::resize_file(root_ / "client/big.dat", std::uintmax_t{3} << 30);
  const fs::path out = root_ / "p.bin";
  const fs::path partial = root_ / "p.bin.partial";
  for (const int signal_number : {SIGINT, SIGTERM}) {
    // Started directly and not through Run: the process id must be the builder's own, so that the
    // signals reach it and waitpid reports how it ended, not how a shell did.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::execl(ZANDOR_MKPAYLOAD, "mkpayload", "-o", out.c_str(), "--level", "9", (root_ / "client").c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Stopped as soon as the partial file is there, so the signal always
    // meets a packing under way, however fast this machine is.
    int status = 0;
    while (!fs::exists(partial) && ::waitpid(child, &status, WNOHANG) == 0) ::usleep(200);
    ASSERT_TRUE(fs::exists(partial)) << "the packing ended before it could be interrupted";
    ::kill(child, SIGSTOP);
    ::kill(child, signal_number);
    ::kill(child, SIGCONT);
    // A signal sent to a stopped process stays pending until SIGCONT lets it run on, so this wait
    // returns once the builder has dealt with it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The builder must still die of the signal after its cleaning up, so that a calling shell or
    // make sees an interruption. A handler that ended with exit() would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
    EXPECT_FALSE(fs::exists(partial)) << signal_number;
    EXPECT_FALSE(fs::exists(out)) << signal_number;
  }
}

TEST_F(Mkpayload, CheckSaysWhatIsWrongWithABadPackage) {
  Make("client/a.txt", std::string(3000, 'a'));
  ASSERT_EQ(Run("-o " + Q(root_ / "good.bin") + " " + Q(root_ / "client")).exit_code, 0);
  const std::string good = ReadAll(root_ / "good.bin");
  std::string changed = good;
  // The digest takes the first 32 bytes and the list line another 68, so the middle of the package
  // lies beyond the digest, in the bytes it covers.
  changed[good.size() / 2] ^= 0x10;
  std::string upper = good;
  // The first 32 characters are the digest in hex, and toupper leaves its figures alone. The cast
  // matters because toupper is undefined for a negative char.
  for (std::size_t i = 0; i < 32; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  // Each package is broken in one way. Where the fault lies behind the digest, SealPackage or
  // ComposePackage builds the package, so the check gets past the digest to the fault meant. In
  // the composed ones "xy" gives each of the two entries its one byte; in the MD5 case both lines
  // name the same digest, which fits the first byte and not the second.
  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"changed byte", changed, "digest does not match"},
      {"upper-case digest", upper, "upper case"},
      {"cut", good.substr(0, 20), "shorter than its 32-byte digest"},
      {"bytes after the stream", SealPackage(good.substr(32) + "junk"), "4 bytes follow the end"},
      {"device names", ComposePackage("aux.txt|install|1|1156735547\r\nLPT1\\a|install|1|1156735547\r\n", "xy"),
       "device name"},
      {"a name Windows drops a dot of",
       ComposePackage("name|install|1|1156735547\r\nname.|install|1|1156735547\r\n", "xy"), "ends in a dot or a space"},
      {"an MD5 that is not the bytes'",
       ComposePackage("a|install|1|1156735547|md5:9dd4e461268c8034f5c8564e155c67a6\r\nb|install|1|1156735547|md5:"
                      "9dd4e461268c8034f5c8564e155c67a6\r\n",
                      "xy"),
       "entry 2 (b): its bytes do not have the MD5 its line names"},
      {"one file on Windows (\xD0\x94.txt, \xD0\xB4.txt)",
       ComposePackage("\xA7\xA5.txt|install|1|1156735547\r\n\xA7\xD5.txt|install|1|1156735547\r\n", "xy"), "twice"},
  };
  for (const auto& c : cases) {
    WriteAll(root_ / "bad.bin", c.bytes);
    const Result r = Run("--check " + Q(root_ / "bad.bin"));
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
  }
  // A package that cannot be read counts as a failed check, exit code 1. Wrong usage, such as -o
  // without a file name, gives 2.
  EXPECT_EQ(Run("--check " + Q(root_ / "missing.bin")).exit_code, 1);
  EXPECT_EQ(Run("-o").exit_code, 2);
}

}  // namespace
}  // namespace zandor
