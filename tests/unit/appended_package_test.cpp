// The installer's layout as the build makes it and the installer reads it:
// the program's headers and resources read from its file, the record that
// names the package after the image, and mkpayload --attach putting a
// package there.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/appended_package.h"
#include "core/package_error.h"
#include "core/package_writer.h"
#include "core/pe_file.h"

namespace zandor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Little-endian, as PE files store numbers: 0x8664 is written as 64 86. Bits above the sixteenth
// are dropped, and the buffer must already reach past at + 1, since nothing here grows it.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8 & 0xFF;
}
// The low half goes first, so 0x2000 is written as 00 20 00 00.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

struct Resource {
  std::string name;
  std::string bytes;
};

// A program file as a linker lays one out: DOS and PE headers, a code
// section, and a resource section at raw offset 0x400 (RVA 0x2000) whose
// directory holds a manifest (type 24, id 1) and the RT_RCDATA resources
// given, by name, each under one language.
Bytes MakeProgram(bool pe32_plus, const std::vector<Resource>& resources) {
  // The fixed part of the optional header, 112 or 96 bytes, plus 16 data directories of 8 bytes:
  // 112 + 128 = 240 and 96 + 128 = 224.
  const std::size_t optional_size = pe32_plus ? 240 : 224;
  // Room for the headers up to 0x200 and the code section from there to 0x400. The resource
  // section is appended at the end, which is how it comes to lie at 0x400.
  Bytes file(0x400, 0);
  file[0] = 'M';
  file[1] = 'Z';
  // The DOS header's field at 0x3C gives the offset of the PE signature. The file header follows
  // at 0x84 and takes 20 bytes, so the optional header starts at 0x98.
  Put32(file, 0x3C, 0x80);
  std::memcpy(&file[0x80], "PE\0\0", 4);
  Put16(file, 0x84, pe32_plus ? 0x8664 : 0x14C);
  Put16(file, 0x86, 2);
  Put16(file, 0x94, static_cast<std::uint32_t>(optional_size));
  const std::size_t optional = 0x98;
  Put16(file, optional, pe32_plus ? 0x20B : 0x10B);
  Put32(file, optional + 60, 0x200);  // SizeOfHeaders
  const std::size_t directories = optional + (pe32_plus ? 112 : 96);
  // The number of data directories sits right before the first of them in both formats.
  Put32(file, directories - 4, 16);

  // The resource section: root (types) → names → languages → data entries,
  // then the name strings, then the data.
  Bytes rsrc(16 + 2 * 8, 0);
  // Appends an empty directory, a 16-byte header plus 8 bytes for an entry, and returns its offset
  // within the section. Offsets are used throughout instead of pointers because a later resize may
  // move the buffer.
  const auto directory = [&rsrc](std::size_t named, std::size_t ids) {
    const std::size_t at = rsrc.size();
    rsrc.resize(at + 16 + 8 * (named + ids), 0);
    Put16(rsrc, at + 12, static_cast<std::uint32_t>(named));
    Put16(rsrc, at + 14, static_cast<std::uint32_t>(ids));
    return at;
  };
  // The root has two entries by id, at offsets 16 and 24; the second half of an entry, at 20 and
  // 28, says where it leads.
  Put16(rsrc, 14, 2);
  const std::size_t manifest_names = directory(0, 1);
  Put32(rsrc, 16, 10);  // RT_RCDATA first, as a linker sorts ids
  Put32(rsrc, 24, 24);
  // The high bit marks an offset that leads to another directory. The manifest's directory follows
  // the 32-byte root, so this entry holds 0x80000020.
  Put32(rsrc, 28, 0x80000000u | static_cast<std::uint32_t>(manifest_names));
  const std::size_t names = directory(resources.size(), 0);
  Put32(rsrc, 20, 0x80000000u | static_cast<std::uint32_t>(names));
  std::vector<std::size_t> data_entries;
  // Adds a language directory with one entry and, right behind it, the 16-byte data entry it leads
  // to. That offset is stored without the high bit, as it names data and not a directory. The
  // address and size are filled in later, in the order data_entries records.
  const auto language_with_data = [&]() {
    const std::size_t languages = directory(0, 1);
    Put32(rsrc, languages + 16, 0x0804);
    const std::size_t entry = rsrc.size();
    rsrc.resize(entry + 16, 0);
    Put32(rsrc, languages + 20, static_cast<std::uint32_t>(entry));
    data_entries.push_back(entry);
    return languages;
  };
  Put32(rsrc, manifest_names + 16, 1);
  // The call in the argument grows rsrc before Put32 runs, and Put32 gets the vector by reference,
  // so it writes into the grown buffer.
  Put32(rsrc, manifest_names + 20, 0x80000000u | static_cast<std::uint32_t>(language_with_data()));
  for (std::size_t i = 0; i < resources.size(); ++i)
    Put32(rsrc, names + 16 + 8 * i + 4, 0x80000000u | static_cast<std::uint32_t>(language_with_data()));
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const std::size_t at = rsrc.size();
    // A resource name is stored as a 16-bit count of characters followed by UTF-16 text without a
    // terminator: "SETUP_DATA" takes 2 + 20 = 22 bytes.
    rsrc.resize(at + 2 + 2 * resources[i].name.size(), 0);
    Put16(rsrc, at, static_cast<std::uint32_t>(resources[i].name.size()));
    for (std::size_t c = 0; c < resources[i].name.size(); ++c)
      Put16(rsrc, at + 2 + 2 * c, static_cast<unsigned char>(resources[i].name[c]));
    // In the first half of an entry the high bit means a name string at this offset; without it
    // the value is a numeric id.
    Put32(rsrc, names + 16 + 8 * i, 0x80000000u | static_cast<std::uint32_t>(at));
  }
  // The manifest comes first because its data entry was made first; contents[i] belongs to
  // data_entries[i].
  std::vector<std::string> contents{"<assembly/>"};
  for (const Resource& r : resources) contents.push_back(r.bytes);
  for (std::size_t i = 0; i < contents.size(); ++i) {
    // Rounds up to a multiple of 8, so data that would start at 182 starts at 184.
    rsrc.resize((rsrc.size() + 7) & ~std::size_t{7}, 0);
    // A data entry holds an RVA, unlike the directory entries above with their offsets inside the
    // section, so the section's address 0x2000 is added.
    Put32(rsrc, data_entries[i], static_cast<std::uint32_t>(0x2000 + rsrc.size()));
    Put32(rsrc, data_entries[i] + 4, static_cast<std::uint32_t>(contents[i].size()));
    rsrc.insert(rsrc.end(), contents[i].begin(), contents[i].end());
  }
  // Raw sizes are whole multiples of 0x200: 0x130 bytes of resources occupy 0x200 in the file.
  const std::uint32_t rsrc_raw = (static_cast<std::uint32_t>(rsrc.size()) + 0x1FF) & ~0x1FFu;
  // The resource table is data directory 2, hence 2 * 8 = 16 bytes in.
  Put32(file, directories + 16, 0x2000);
  Put32(file, directories + 20, static_cast<std::uint32_t>(rsrc.size()));

  // Section headers take 40 bytes each. Within one, the virtual size is at 8, the address at 12,
  // the raw size at 16 and the raw offset at 20.
  const std::size_t sections = optional + optional_size;
  std::memcpy(&file[sections], ".text", 5);
  Put32(file, sections + 8, 0x100);
  Put32(file, sections + 12, 0x1000);
  Put32(file, sections + 16, 0x200);
  Put32(file, sections + 20, 0x200);
  std::memcpy(&file[sections + 40], ".rsrc", 5);
  Put32(file, sections + 48, static_cast<std::uint32_t>(rsrc.size()));
  Put32(file, sections + 52, 0x2000);
  Put32(file, sections + 56, rsrc_raw);
  Put32(file, sections + 60, 0x400);
  std::fill(file.begin() + 0x200, file.begin() + 0x300, 0xC3);
  // The padding makes the file end exactly where the last section's raw bytes end, so the image
  // end equals the file size, as the tests below expect.
  rsrc.resize(rsrc_raw, 0);
  file.insert(file.end(), rsrc.begin(), rsrc.end());
  return file;
}

// The span must lie inside the file; it is not checked here.
std::string At(const Bytes& file, const pe::FileSpan& span) {
  return std::string(file.begin() + static_cast<long>(span.offset),
                     file.begin() + static_cast<long>(span.offset + span.size));
}

TEST(PeFile, ReadsTheLayoutAndFindsNamedRcDataWithoutRegardToCase) {
  for (const bool pe32_plus : {false, true}) {
    SCOPED_TRACE(pe32_plus ? "PE32+" : "PE32");
    const Bytes file = MakeProgram(pe32_plus, {{"SETUP_CONFIG", "[config]"}, {"SETUP_DATA", "the data"}});
    const pe::Headers headers = pe::ReadHeaders(file);
    EXPECT_EQ(headers.pe32_plus, pe32_plus);
    ASSERT_EQ(headers.sections.size(), 2u);
    EXPECT_EQ(headers.image_end, file.size());
    EXPECT_EQ(headers.security.size, 0u);
    // 0x1010 is 0x10 into the code section, which starts at 0x200 in the file. Four bytes from
    // 0x11FE would end at 0x1202, past the section's 0x200 raw bytes.
    EXPECT_EQ(headers.FileOffsetOf(0x1010, 4), 0x210u);
    EXPECT_FALSE(headers.FileOffsetOf(0x11FE, 4)) << "runs past the section's bytes";

    for (const char* name : {"SETUP_DATA", "setup_data"}) {
      const auto span = pe::FindRcData(file, headers, name);
      ASSERT_TRUE(span) << name;
      EXPECT_EQ(At(file, *span), "the data");
    }
    EXPECT_EQ(At(file, *pe::FindRcData(file, headers, "Setup_Config")), "[config]");
    // A shorter and a longer name make sure that whole names are compared and not just a common
    // beginning.
    EXPECT_FALSE(pe::FindRcData(file, headers, "SETUP_DAT"));
    EXPECT_FALSE(pe::FindRcData(file, headers, "SETUP_DATA2"));
  }
}

TEST(PeFile, RefusesWhatIsNoProgramOrIsCutShort) {
  const Bytes good = MakeProgram(true, {{"SETUP_DATA", "x"}});
  Bytes not_mz = good;
  not_mz[0] = 'X';
  Bytes not_pe = good;
  not_pe[0x81] = 'X';
  Bytes bad_magic = good;
  // Changes the format number from 0x20B to 0x20C, which stands for neither format.
  bad_magic[0x98] = 0x0C;
  // The cut at 0x190 leaves the optional header whole, as that ends at 0x188, and falls within the
  // first section header.
  const struct {
    const char* name;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"no MZ", not_mz, "no MZ header"},
      {"no PE", not_pe, "no PE header"},
      {"neither PE32 nor PE32+", bad_magic, "neither PE32"},
      {"section table cut", Bytes(good.begin(), good.begin() + 0x190), "ends before byte"},
      {"empty", Bytes(), "no MZ header"},
  };
  for (const auto& c : cases) {
    try {
      pe::ReadHeaders(c.bytes);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const pe::PeError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.name << ": " << error.what();
    }
  }

  // A resource directory whose entry points past the section is damaged,
  // not merely without the resource.
  Bytes damaged = good;
  const pe::Headers headers = pe::ReadHeaders(damaged);
  // Offset 20 of the section is where the root's RT_RCDATA entry says which directory comes next,
  // so the search itself has to follow the bad offset.
  Put32(damaged, 0x400 + 20, 0x80000000u | 0x7FFF0);
  EXPECT_THROW(pe::FindRcData(damaged, headers, "SETUP_DATA"), pe::PeError);
  // The headers come from the whole file, so they promise a full section, while the bytes stop
  // right after the root directory's 16-byte header.
  EXPECT_THROW(pe::FindRcData(Bytes(good.begin(), good.begin() + 0x410), headers, "SETUP_DATA"), pe::PeError)
      << "the file ends inside the resource section";
}

// AppendedPackage gets the file size as a number and not the file, so packages of several GiB can
// be tested without making one.
TEST(AppendedPackage, TheRecordNamesBytesThatMustFitAfterTheImage) {
  pe::Headers headers;
  headers.image_end = 0x5000;
  const auto record = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
  const std::uint64_t five_gib = 5ull << 30;
  // The file is 8 bytes longer than image and package together: bytes left over at the end are
  // accepted and do not count as part of the package.
  const pe::FileSpan big = AppendedPackage(record(PackageRecord(five_gib)), headers, 0x5000 + five_gib + 8);
  EXPECT_EQ(big.offset, 0x5000u);
  EXPECT_EQ(big.size, five_gib) << "sizes above 4 GiB survive the record";
  EXPECT_EQ(AppendedPackage(record(PackageRecord(100)), headers, 0x5000 + 100).size, 100u) << "exactly to the end";

  // In the wrapping case 0x5000 plus the size comes to 0x4FEF in 64 bits, which is below the file
  // size, so a check that merely added the two would let it pass. The file of 0x4000 bytes tests
  // the opposite, a subtraction that would go below zero.
  const struct {
    const char* name;
    std::string record;
    std::uint64_t file_size;
    const char* message;
  } faults[] = {
      {"one byte past the file", PackageRecord(101), 0x5000 + 100, "does not fit"},
      {"a file that ends inside the image", PackageRecord(1), 0x4000, "does not fit"},
      {"a size that wraps around", PackageRecord(~std::uint64_t{0} - 0x10), 0x6000, "does not fit"},
      {"no bytes", PackageRecord(0), 0x6000, "carries no package"},
      {"a package where the record belongs", std::string(32, 'a') + "rest", 0x6000, "name no package"},
      {"another tag", "ZDPKGREX" + PackageRecord(1).substr(8), 0x6000, "name no package"},
      {"a record cut short", PackageRecord(1).substr(0, 15), 0x6000, "name no package"},
  };
  for (const auto& f : faults) {
    try {
      AppendedPackage(record(f.record), headers, f.file_size);
      ADD_FAILURE() << f.name << ": no error";
    } catch (const PackageError& error) {
      EXPECT_NE(std::string(error.what()).find(f.message), std::string::npos) << f.name << ": " << error.what();
    }
  }
}

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// when the next one runs.
void WriteAll(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
void WriteAll(const fs::path& file, const Bytes& bytes) { WriteAll(file, std::string(bytes.begin(), bytes.end())); }

class Attach : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("attach_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier process with the same id may have been stopped before its TearDown.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // mkpayload --attach; its exit code, with what it said in out. The layout
  // tests attach stand-in bytes, so the package is not verified unless asked.
  int Run(const fs::path& package, const fs::path& installer, std::string& out, bool verify = false) const {
    const std::string command = "'" ZANDOR_MKPAYLOAD "' --attach '" + package.string() + "' '" + installer.string() +
                                "'" + (verify ? "" : " --unverified") + " >'" + (root_ / "out").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    out = ReadAll(root_ / "out");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The package the installer file would find, by the installer's own rule.
  std::string FoundPackage(const fs::path& installer) const {
    const std::string file = ReadAll(installer);
    const Bytes bytes(file.begin(), file.end());
    const pe::Headers headers = pe::ReadHeaders(bytes);
    const auto record = pe::FindRcData(bytes, headers, "SETUP_DATA");
    EXPECT_TRUE(record);
    const Bytes record_bytes(bytes.begin() + static_cast<long>(record->offset),
                             bytes.begin() + static_cast<long>(record->offset + record->size));
    return At(bytes, AppendedPackage(record_bytes, headers, bytes.size()));
  }

  fs::path root_;
};

TEST_F(Attach, PutsThePackageAfterTheImageAndReplacesAnEarlierOne) {
  const Bytes program = MakeProgram(false, {{"SETUP_DATA", PackageRecord(0)}, {"SETUP_CONFIG", "[config]"}});
  const fs::path installer = root_ / "setup.exe";
  WriteAll(installer, program);
  WriteAll(root_ / "first.pkg", std::string(70000, 'p') + "first");
  WriteAll(root_ / "second.pkg", "second, shorter");

  std::string out;
  ASSERT_EQ(Run(root_ / "first.pkg", installer, out), 0) << out;
  // The reported size is the whole new file: the program plus 70000 + 5 bytes of package.
  EXPECT_NE(out.find(std::to_string(program.size() + 70005) + " bytes"), std::string::npos) << out;
  EXPECT_EQ(FoundPackage(installer), std::string(70000, 'p') + "first");
  const std::string attached = ReadAll(installer);
  // The comparison stops at 0x400 because the record in the resource section behind it has to
  // change to name the new size.
  EXPECT_EQ(attached.substr(0, 0x400), std::string(program.begin(), program.begin() + 0x400)) << "headers unchanged";

  // The installer already carries the first package here. The second is much shorter, so a tool
  // that wrote over the old one without cutting the file would leave a tail, which the size check
  // below would show.
  ASSERT_EQ(Run(root_ / "second.pkg", installer, out), 0) << out;
  EXPECT_EQ(FoundPackage(installer), "second, shorter");
  EXPECT_EQ(fs::file_size(installer), program.size() + 15) << "nothing of the first package is left";
  EXPECT_FALSE(fs::exists(root_ / "setup.exe.partial"));
}

TEST_F(Attach, RefusesAndLeavesTheInstallerAsItWas) {
  WriteAll(root_ / "p.pkg", "package");
  Bytes signed_program = MakeProgram(true, {{"SETUP_DATA", PackageRecord(0)}});
  // The security directory is entry 4 of the PE32+ data directories: 0x98 + 112 + 32 = 0x128.
  const std::size_t security_entry = 0x98 + 112 + 8 * 4;
  // Unlike the other directories this one holds a file offset and not an RVA. It is set before the
  // resize, so it points at the 8 bytes then added at the end.
  Put32(signed_program, security_entry, static_cast<std::uint32_t>(signed_program.size()));
  Put32(signed_program, security_entry + 4, 8);
  signed_program.resize(signed_program.size() + 8, 0);
  Bytes with_symbols = MakeProgram(true, {{"SETUP_DATA", PackageRecord(0)}});
  // 0x8C is the file header's pointer to the symbol table, 8 bytes after the header's start at
  // 0x84.
  Put32(with_symbols, 0x8C, 0x600);
  const struct {
    const char* name;
    Bytes installer;
    const char* message;
  } cases[] = {
      {"signed", signed_program, "is signed"},
      {"symbols", with_symbols, "symbol table"},
      {"no record", MakeProgram(true, {{"SETUP_CONFIG", "[config]"}}), "has no SETUP_DATA"},
      {"a package in the resource", MakeProgram(true, {{"SETUP_DATA", std::string(40, 'a')}}), "is not the record"},
      {"no program", Bytes{'#', '!'}, "no MZ header"},
  };
  // The installer is written afresh for each case, and the byte comparison at the end shows that a
  // refusal changed nothing.
  for (const auto& c : cases) {
    WriteAll(root_ / "setup.exe", c.installer);
    std::string out;
    EXPECT_EQ(Run(root_ / "p.pkg", root_ / "setup.exe", out), 1) << c.name;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
    EXPECT_EQ(ReadAll(root_ / "setup.exe"), std::string(c.installer.begin(), c.installer.end())) << c.name;
  }
  // From here on the installer itself is acceptable, so the package must be the reason for the
  // refusal.
  WriteAll(root_ / "setup.exe", MakeProgram(true, {{"SETUP_DATA", PackageRecord(0)}}));
  WriteAll(root_ / "empty.pkg", "");
  std::string out;
  EXPECT_EQ(Run(root_ / "empty.pkg", root_ / "setup.exe", out), 1);
  EXPECT_NE(out.find("is empty"), std::string::npos) << out;

  // One byte more than a program file of Windows may have (the package is a
  // sparse file: nothing of it is read before the refusal).
  const std::string program = ReadAll(root_ / "setup.exe");
  const std::uint64_t limit = std::uint64_t{1} << 32;
  std::ofstream(root_ / "huge.pkg").close();
  // Program and package together come to exactly 2^32 bytes, one more than allowed. For a program
  // of 1536 bytes the message would name 4294965759 as the largest package.
  fs::resize_file(root_ / "huge.pkg", limit - program.size());
  EXPECT_EQ(Run(root_ / "huge.pkg", root_ / "setup.exe", out), 1);
  EXPECT_NE(out.find("at most " + std::to_string(limit - 1 - program.size()) + " bytes"), std::string::npos) << out;
  EXPECT_EQ(ReadAll(root_ / "setup.exe"), program);
  EXPECT_FALSE(fs::exists(root_ / "setup.exe.partial"));
}

// What the build attaches is verified as --check verifies it, and --check
// reads the package a built installer carries.
TEST_F(Attach, VerifiesThePackageAndCheckReadsABuiltInstaller) {
  const std::string good = ComposePackage("zandor.exe|install|4|1156735547\r\n", "MZ..");
  WriteAll(root_ / "good.pkg", good);
  WriteAll(root_ / "cut.pkg", good.substr(0, good.size() - 3));
  WriteAll(root_ / "twice.pkg", ComposePackage("a|install|1|1156735547\r\nA|install|1|1156735547\r\n", "xy"));
  const Bytes program = MakeProgram(false, {{"SETUP_DATA", PackageRecord(0)}});
  const fs::path installer = root_ / "setup.exe";
  for (const char* bad : {"cut.pkg", "twice.pkg"}) {
    WriteAll(installer, program);
    std::string out;
    EXPECT_EQ(Run(root_ / bad, installer, out, true), 1) << bad;
    EXPECT_NE(out.find("nothing was attached"), std::string::npos) << bad << ": " << out;
    EXPECT_EQ(ReadAll(installer), std::string(program.begin(), program.end())) << bad;
    // The same words --check says.
    const std::string check =
        "'" ZANDOR_MKPAYLOAD "' --check '" + (root_ / bad).string() + "' >'" + (root_ / "check").string() + "' 2>&1";
    EXPECT_NE(std::system(check.c_str()), 0);
    const std::string said = ReadAll(root_ / "check");
    EXPECT_NE(out.find(said.substr(0, said.find('\n'))), std::string::npos) << bad << ": " << out << said;
  }
  std::string out;
  ASSERT_EQ(Run(root_ / "good.pkg", installer, out, true), 0) << out;
  EXPECT_EQ(FoundPackage(installer), good);

  const auto check = [&](const fs::path& file) {
    const std::string command =
        "'" ZANDOR_MKPAYLOAD "' --check '" + file.string() + "' >'" + (root_ / "check").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(root_ / "check"));
  };
  const auto [code, said] = check(installer);
  EXPECT_EQ(code, 0) << said;
  EXPECT_NE(said.find("an installer carrying a package of " + std::to_string(good.size()) + " bytes"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("zandor.exe"), std::string::npos) << said;
  // The installer cut short: its package runs past the file's end.
  const std::string whole = ReadAll(installer);
  WriteAll(installer, whole.substr(0, whole.size() - 1));
  const auto [cut_code, cut_said] = check(installer);
  EXPECT_EQ(cut_code, 1) << cut_said;
  EXPECT_NE(cut_said.find("does not fit"), std::string::npos) << cut_said;
  EXPECT_EQ(check(root_ / "missing.exe").first, 1);
}

}  // namespace
}  // namespace zandor
