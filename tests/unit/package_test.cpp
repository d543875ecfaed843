// Packages as a whole: the digest check, the layout checks, and the stream
// inflated piece by piece into exactly the stated size.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/blob_inflater.h"
#include "core/inflate_ahead.h"
#include "core/package_error.h"
#include "core/package_list.h"
#include "core/package_reader.h"
#include "core/package_source.h"
#include "core/package_writer.h"

namespace zandor {
namespace {

// The sizes 5 + 0 + 6 add up to the 11 bytes of kBlob: "ZANDO" is zandor.exe, empty.txt takes
// nothing, and "dll123" is the last file. Tests below count on this split, so change the two
// strings together.
const std::string kList = "zandor.exe|src|5|1156735547\r\nempty.txt|src|0|1156735547\r\ndownload\\b.dll|src|6|1\r\n";
const std::string kBlob = "ZANDOdll123";

PackageStatus Read(const std::string& package, PackageParts& parts) {
  return ReadPackage(reinterpret_cast<const unsigned char*>(package.data()), package.size(), parts);
}

PackageStatus Read(const std::string& package) {
  PackageParts parts;
  return Read(package, parts);
}

// Reads the stated size in one call and then calls Finish, which catches what a read of that size
// may not: a stream that goes on after the last byte asked for. A PackageError from either passes
// through to the caller.
std::string InflateAll(const PackageParts& parts) {
  BlobInflater inflater(parts.stream, parts.stream_size, parts.inflated_size);
  std::string blob(parts.inflated_size, '\0');
  inflater.Read(reinterpret_cast<unsigned char*>(blob.data()), blob.size());
  inflater.Finish();
  return blob;
}

TEST(Package, ComposedPackageReadsBackWithDefaultCompressionHeader) {
  const std::string package = ComposePackage(kList, kBlob);
  PackageParts parts;
  ASSERT_EQ(Read(package, parts), PackageStatus::kOk);
  EXPECT_EQ(parts.list, kList);
  EXPECT_EQ(parts.inflated_size, kBlob.size());
  ASSERT_GE(parts.stream_size, 2u);
  EXPECT_EQ(parts.stream[0], 0x78);
  EXPECT_EQ(parts.stream[1], 0x9C);
  EXPECT_EQ(InflateAll(parts), kBlob);
  EXPECT_EQ(package.substr(32), PackageHead(kList, kBlob.size()) + CompressBlob(kBlob));
}

TEST(Package, DigestMustBeLowerCaseAndCoverEveryByteAfterIt) {
  const std::string package = ComposePackage(kList, kBlob);
  std::string upper = package;
  for (std::size_t i = 0; i < 32; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  // A digest of digits alone would look the same in upper case, and the check after this would
  // then test an unchanged package.
  ASSERT_NE(upper, package) << "the digest has hex letters to change";
  EXPECT_EQ(Read(upper), PackageStatus::kDigestMismatch);
  // Flips the lowest bit of one byte at a time, so both length fields, the list and the stream are
  // shown to lie under the digest.
  for (std::size_t i = 32; i < package.size(); ++i) {
    std::string changed = package;
    changed[i] = static_cast<char>(changed[i] ^ 0x01);
    ASSERT_EQ(Read(changed), PackageStatus::kDigestMismatch) << "byte " << i;
  }
  EXPECT_EQ(Read(package.substr(0, 31)), PackageStatus::kDigestMismatch);
}

// ReadPackage returns a status for a list of length 0, while VerifyPackage throws a PackageError
// for this same package, as a test further down checks.
TEST(Package, EmptyListIsAStatusNotAnError) {
  EXPECT_EQ(Read(SealPackage(PackageHead("", 0) + CompressBlob(""))), PackageStatus::kEmptyList);
}

TEST(Package, LayoutThatDoesNotFitItsLengthIsAnError) {
  // Writes a number lowest byte first: 10 becomes 0A 00 00 00. The braces build the string from
  // four characters, so its zero bytes are kept.
  const auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  // SealPackage puts a matching digest before each body, so the layout is what fails. The list
  // "a|s|0|1\r\n" has 9 bytes: a stated length of 10 runs one past the end, and with 9 only two of
  // the four bytes of the inflated size are left.
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"no list length", "ab"},
      {"list length past the end", le32(10) + "a|s|0|1\r\n"},
      {"negative list length", le32(0x80000000u) + "a|s|0|1\r\n"},
      {"no inflated size", le32(9) + "a|s|0|1\r\n" + "\x01\x02"},
  };
  for (const auto& c : cases) EXPECT_THROW(Read(SealPackage(c.body)), PackageError) << c.name;
}

TEST(Package, StreamMustInflateToExactlyTheStatedSize) {
  // These faults pass ReadPackage, since head and digest are right, and come out when the stream
  // is inflated. Cutting 5 bytes takes the 4-byte check value and the last byte of the compressed
  // data; changing the last byte alone leaves the data whole but its check value wrong.
  const struct {
    const char* name;
    std::string stream;
  } cases[] = {
      {"fewer bytes", CompressBlob(kBlob.substr(0, kBlob.size() - 1))},
      {"more bytes", CompressBlob(kBlob + "+")},
      {"cut short", CompressBlob(kBlob).substr(0, CompressBlob(kBlob).size() - 5)},
      {"damaged",
       [] {
         std::string s = CompressBlob(kBlob);
         s[3] = static_cast<char>(s[3] ^ 0x55);
         return s;
       }()},
      {"wrong check value",
       [] {
         std::string s = CompressBlob(kBlob);
         s.back() = static_cast<char>(s.back() ^ 1);
         return s;
       }()},
      {"nothing", ""},
      {"bytes after its end", CompressBlob(kBlob) + "junk"},
      {"a second stream after it", CompressBlob(kBlob) + CompressBlob("")},
  };
  for (const auto& c : cases) {
    PackageParts parts;
    ASSERT_EQ(Read(SealPackage(PackageHead(kList, kBlob.size()) + c.stream), parts), PackageStatus::kOk) << c.name;
    EXPECT_THROW(InflateAll(parts), PackageError) << c.name;
  }
}

TEST(Package, InflaterHandsOutEntriesInListOrderAndSkips) {
  const std::string package = ComposePackage(kList, kBlob);
  PackageParts parts;
  ASSERT_EQ(Read(package, parts), PackageStatus::kOk);
  BlobInflater inflater(parts.stream, parts.stream_size, parts.inflated_size);
  unsigned char five[5];
  inflater.Read(five, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(five), 5), "ZANDO");
  // Nothing is taken for a size of 0, which is what empty.txt needs between its neighbours: 5 + 0
  // + 3 skipped + 3 makes up the 11 bytes.
  inflater.Read(five, 0);
  inflater.Skip(3);
  inflater.Read(five, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(five), 3), "123");
  // The refused read does not spoil the inflater: Finish right after it still succeeds.
  EXPECT_THROW(inflater.Read(five, 1), PackageError) << "past the stated size";
  inflater.Finish();
}

TEST(Package, FinishRefusesBlobBytesLeftUntaken) {
  PackageParts parts;
  ASSERT_EQ(Read(ComposePackage(kList, kBlob), parts), PackageStatus::kOk);
  BlobInflater inflater(parts.stream, parts.stream_size, parts.inflated_size);
  inflater.Skip(4);
  EXPECT_THROW(inflater.Finish(), PackageError);
}

// The inflater that runs ahead on a thread of its own hands out the same
// bytes in any pieces, across its ring of pieces several times over.
TEST(Package, InflateAheadHandsOutTheBlobInAnyPieces) {
  std::string blob;
  for (std::uint32_t x = 1; blob.size() < 3 * 1024 * 1024 + 17;) {
    // A fixed generator, so each run tests the same bytes. Its value wraps at 32 bits, and the top
    // byte is used because the low bits of such a generator repeat after short cycles.
    x = x * 1103515245u + 12345u;
    blob.push_back(static_cast<char>(x >> 24));
    if (x % 7 == 0) blob.append(std::string_view("zandor zandor").substr(0, x % 13));  // something to compress
  }
  const std::string stream = CompressBlob(blob);
  MemoryPackageSource source(reinterpret_cast<const unsigned char*>(stream.data()), stream.size());
  for (const std::size_t step : {std::size_t{1} << 20, std::size_t{1000}, std::size_t{256 * 1024 + 1}}) {
    SCOPED_TRACE(step);
    InflateAhead inflater(source, 0, stream.size(), blob.size());
    std::string out;
    // Next may hand out fewer bytes than asked for, so the loop goes on until the whole blob is
    // there. An empty span would keep it going without end, hence the ASSERT.
    while (out.size() < blob.size()) {
      const std::span<const unsigned char> bytes = inflater.Next(step);
      ASSERT_FALSE(bytes.empty());
      ASSERT_LE(bytes.size(), step);
      out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    EXPECT_EQ(out, blob);
    EXPECT_THROW(inflater.Next(1), PackageError) << "past the stated size";
    inflater.Finish();
  }
}

TEST(Package, InflateAheadSkipsAndEndsEarly) {
  const std::string stream = CompressBlob(std::string(2 * 1024 * 1024, 'a') + kBlob);
  MemoryPackageSource source(reinterpret_cast<const unsigned char*>(stream.data()), stream.size());
  {
    InflateAhead inflater(source, 0, stream.size(), 2 * 1024 * 1024 + kBlob.size());
    // Passes the 2 MiB of "a" and the five bytes of "ZANDO". The next call asks for 100 bytes and
    // gets the 6 that are left.
    inflater.Skip(2 * 1024 * 1024 + 5);
    const std::span<const unsigned char> rest = inflater.Next(100);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rest.data()), rest.size()), "dll123");
    inflater.Finish();
  }
  {
    InflateAhead inflater(source, 0, stream.size(), 2 * 1024 * 1024 + kBlob.size());
    inflater.Skip(10);
    EXPECT_THROW(inflater.Finish(), PackageError) << "bytes left untaken";
  }
  // Left with its ring full and most of the stream not inflated: its thread
  // stops (a destructor that waited for a free piece would hang the test).
  InflateAhead left(source, 0, stream.size(), 2 * 1024 * 1024 + kBlob.size());
  const std::span<const unsigned char> first = left.Next(3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data()), first.size()), "aaa");
}

// A fault of the stream reaches the reader once the bytes before it are out,
// as the same fault does from the inflater that takes turns with its reader.
TEST(Package, InflateAheadGivesTheStreamsFaultsWhereTheyLie) {
  const std::string big = std::string(600000, 'x') + kBlob;
  std::string late_damage = CompressBlob(big);
  // The last 4 bytes of a zlib stream are its check value, so the sixth from the end lies in the
  // compressed data, behind most of the blob.
  late_damage[late_damage.size() - 6] = static_cast<char>(late_damage[late_damage.size() - 6] ^ 0x40);
  const struct {
    const char* name;
    std::string stream;
    std::size_t inflated;
  } cases[] = {
      {"damaged near its end", late_damage, big.size()},
      {"cut short", CompressBlob(big).substr(0, 200), big.size()},
      {"too long", CompressBlob(big + "more"), big.size()},
      {"bytes after the stream", CompressBlob(big) + "\x01", big.size()},
      {"not a stream", "not zlib at all", big.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPackageSource source(reinterpret_cast<const unsigned char*>(c.stream.data()), c.stream.size());
    std::string sequential_out;
    std::string ahead_out;
    bool sequential_threw = false;
    try {
      BlobInflater inflater(source, 0, c.stream.size(), c.inflated);
      for (std::size_t i = 0; i < c.inflated; ++i) {
        // One byte a call, so sequential_out ends exactly at the last byte this inflater can give
        // before the fault.
        unsigned char byte = 0;
        inflater.Read(&byte, 1);
        sequential_out.push_back(static_cast<char>(byte));
      }
      inflater.Finish();
    } catch (const PackageError&) {
      sequential_threw = true;
    }
    ASSERT_TRUE(sequential_threw);
    InflateAhead inflater(source, 0, c.stream.size(), c.inflated);
    // Finish belongs inside the block: with bytes after the stream the whole blob may come out
    // first, and the fault then shows at the end.
    EXPECT_THROW(
        {
          while (ahead_out.size() < c.inflated) {
            const std::span<const unsigned char> bytes = inflater.Next(4096);
            ahead_out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
          }
          inflater.Finish();
        },
        PackageError);
    // Whole pieces are handed out: never a byte past where the one-by-one
    // reader stopped, and never one that differs.
    EXPECT_LE(ahead_out.size(), sequential_out.size());
    EXPECT_EQ(ahead_out, sequential_out.substr(0, ahead_out.size()));
  }
}

TEST(Package, WriterRefusesABlobOfAnotherSize) {
  // The writer is told 11 bytes, the sum of the sizes in kList, and gets 10. The sink drops what
  // it is given, as the count is what matters here.
  PackageWriter writer(kList, 11, Z_DEFAULT_COMPRESSION, [](const unsigned char*, std::size_t) {});
  writer.Write("1234567890", 10);
  EXPECT_THROW(writer.Finish(), PackageError);
}

// A source that hands out at most a few bytes a call, as one reading a file
// region through a small buffer may: every reader must piece them together.
class TrickleSource final : public PackageSource {
 public:
  explicit TrickleSource(const std::string& bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  // Gives at most 7 bytes, and fewer near the end: with 4 bytes left, a request for 50 returns 4.
  // The span looks into piece_, which the next Read refills, so a caller must be done with it by
  // then.
  std::span<const unsigned char> Read(std::uint64_t offset, std::size_t length) override {
    // Must come before the subtraction below, which would wrap round to a huge number for an
    // offset past the end.
    if (offset >= bytes_.size()) return {};
    piece_.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(
                                       offset + std::min<std::uint64_t>({length, 7, bytes_.size() - offset})));
    return piece_;
  }

 private:
  // A reference, so the string must outlive the source; do not pass a temporary.
  const std::string& bytes_;
  std::vector<unsigned char> piece_;  // a copy, so a view kept too long shows
};

TEST(Package, VerifyReadsThePackageInAnyPieces) {
  const std::string package = ComposePackage(kList, kBlob);
  MemoryPackageSource whole(reinterpret_cast<const unsigned char*>(package.data()), package.size());
  TrickleSource trickle(package);
  for (PackageSource* source : {static_cast<PackageSource*>(&whole), static_cast<PackageSource*>(&trickle)}) {
    const PackageLayout layout = VerifyPackage(*source);
    EXPECT_EQ(layout.inflated_size, kBlob.size());
    // 32 digest characters, 4 bytes of list length, the list, and 4 bytes of inflated size stand
    // before the stream.
    EXPECT_EQ(layout.stream_offset, 32 + 4 + kList.size() + 4);
    EXPECT_EQ(layout.stream_size, package.size() - layout.stream_offset);
    ASSERT_EQ(layout.entries.size(), 3u);
    EXPECT_EQ(layout.entries[2].path, "download\\b.dll");
    BlobInflater inflater(*source, layout.stream_offset, layout.stream_size, layout.inflated_size);
    std::string blob(kBlob.size(), '\0');
    inflater.Read(reinterpret_cast<unsigned char*>(blob.data()), blob.size());
    inflater.Finish();
    EXPECT_EQ(blob, kBlob);
  }
}

// Every fault of a package is the one damaged-package error, whatever part
// of it is wrong.
TEST(Package, EveryFaultIsAPackageErrorFromVerify) {
  const std::string head = PackageHead(kList, kBlob.size());
  std::string late_damage = CompressBlob(std::string(20000, 'x') + kBlob);
  late_damage[late_damage.size() - 6] = static_cast<char>(late_damage[late_damage.size() - 6] ^ 0x40);
  std::string upper = ComposePackage(kList, kBlob);
  for (std::size_t i = 0; i < 32; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  std::string changed = ComposePackage(kList, kBlob);
  // Byte 40 lies in the list, 4 bytes past its start at 32 + 4; the digest is left as it was.
  changed[40] = static_cast<char>(changed[40] ^ 1);
  // Apart from the digest rows, the packages are sealed with a right digest, so a later check has
  // to find the fault. A list of one NUL byte has length 1 but splits into no lines. Where sizes
  // do not add up, head and stream agree on 12 bytes and the list's 11 is the odd one out.
  const struct {
    const char* name;
    std::string package;
  } cases[] = {
      {"upper-case digest", upper},
      {"a byte changed after the digest", changed},
      {"shorter than the digest", ComposePackage(kList, kBlob).substr(0, 20)},
      {"list length 0", SealPackage(PackageHead("", 0) + CompressBlob(""))},
      {"no lines", SealPackage(PackageHead(std::string(1, '\0'), 0) + CompressBlob(""))},
      {"list length past the end", SealPackage(head.substr(0, 10))},
      {"a line of two fields", ComposePackage("a|src\r\n", "")},
      {"a size that is no number", ComposePackage("a|src|x|1\r\n", "")},
      {"sizes that do not add up", SealPackage(PackageHead(kList, kBlob.size() + 1) + CompressBlob(kBlob + "!"))},
      {"stream damaged near its end",
       SealPackage(PackageHead("big|src|20000|1\r\n" + kList, 20000 + kBlob.size()) + late_damage)},
      {"stream cut short", SealPackage(head + CompressBlob(kBlob).substr(0, 8))},
      {"stream too long", SealPackage(head + CompressBlob(kBlob + "more"))},
      {"bytes after the stream", SealPackage(head + CompressBlob(kBlob) + "\x01")},
  };
  for (const auto& c : cases) {
    MemoryPackageSource source(reinterpret_cast<const unsigned char*>(c.package.data()), c.package.size());
    EXPECT_THROW(VerifyPackage(source), PackageError) << c.name;
  }
}

// Whether the digest is computed beside the rest (a source with a second
// reader) or before it, a package whose digest is wrong is reported as that,
// whatever else its changed bytes break.
TEST(Package, AWrongDigestIsTheFaultVerifyReports) {
  const std::string good = ComposePackage(kList, kBlob);
  std::string list_broken = good;
  // The list starts at 32 + 4 = 36, and "zandor.exe|src|" takes the 15 characters before the size.
  list_broken[36 + 15] = 'x';  // the first line's size "5" is no number
  std::string stream_broken = good;
  stream_broken[stream_broken.size() - 6] = static_cast<char>(stream_broken[stream_broken.size() - 6] ^ 0x40);
  for (const std::string& package : {list_broken, stream_broken}) {
    MemoryPackageSource whole(reinterpret_cast<const unsigned char*>(package.data()), package.size());
    TrickleSource trickle(package);
    for (PackageSource* source : {static_cast<PackageSource*>(&whole), static_cast<PackageSource*>(&trickle)}) {
      // Caught by hand instead of with EXPECT_THROW because the text matters: a list or stream
      // fault is a PackageError too and would pass as one.
      try {
        VerifyPackage(*source);
        ADD_FAILURE() << "verified";
      } catch (const PackageError& error) {
        EXPECT_STREQ(error.what(), "the digest does not match the package");
      }
    }
  }
}

}  // namespace
}  // namespace zandor
