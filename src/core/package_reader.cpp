#include "core/package_reader.h"

#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <system_error>

#include "core/blob_inflater.h"
#include "core/md5.h"
#include "core/package_error.h"

namespace zandor {

namespace {

std::uint32_t LoadLittleEndian32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

// The layout of a package. There is no magic number and no version field;
// all integers are little-endian.
//
//   offset   size  field
//   0        32    digest: MD5 of every byte from offset 32 to the end, as 32
//                  lower-case hex ASCII characters
//   32       4     N: signed 32-bit length of the file list in bytes
//   36       N     file list (package_list.h)
//   36 + N   4     U: unsigned 32-bit size of the inflated blob
//   40 + N   rest  one zlib stream (RFC 1950) to the last byte, inflating to
//                  the U bytes of the blob: the contents of the listed files
//                  in list order, nothing between them
PackageStatus ReadPackage(const unsigned char* data, std::size_t size, PackageParts& parts) {
  if (size < kPackageDigestSize) return PackageStatus::kDigestMismatch;
  const std::string computed = MD5ToHex(MD5OfBuffer(data + kPackageDigestSize, size - kPackageDigestSize));
  if (std::memcmp(computed.data(), data, kPackageDigestSize) != 0) return PackageStatus::kDigestMismatch;

  std::size_t at = kPackageDigestSize;
  if (size - at < 4) throw PackageError("package of " + std::to_string(size) + " bytes ends before its list length");
  const auto list_length = static_cast<std::int32_t>(LoadLittleEndian32(data + at));
  at += 4;
  if (list_length == 0) return PackageStatus::kEmptyList;
  if (list_length < 0) throw PackageError("list length " + std::to_string(list_length) + " is negative");
  if (static_cast<std::size_t>(list_length) > size - at)
    throw PackageError("list length " + std::to_string(list_length) + " is larger than the " +
                       std::to_string(size - at) + " bytes that follow it");
  parts.list = std::string_view(reinterpret_cast<const char*>(data + at), static_cast<std::size_t>(list_length));
  at += static_cast<std::size_t>(list_length);

  if (size - at < 4) throw PackageError("package ends before its inflated size");
  parts.inflated_size = LoadLittleEndian32(data + at);
  at += 4;
  parts.stream = data + at;
  parts.stream_size = size - at;
  return PackageStatus::kOk;
}

namespace {

// Large enough that a mapped package goes in one piece to MD5, small enough
// for a source that reads a file into a buffer of its own.
constexpr std::size_t kDigestPiece = std::size_t{1} << 30;

std::string DigestOf(PackageSource& source) {
  TMD5Context context;
  MD5Init(context);
  for (std::uint64_t at = kPackageDigestSize; at < source.size();) {
    const std::span<const unsigned char> piece = source.Read(at, kDigestPiece);
    if (piece.empty())
      throw PackageError("the package ends at byte " + std::to_string(at) + " of " + std::to_string(source.size()));
    MD5Update(context, piece.data(), piece.size());
    at += piece.size();
  }
  TMD5Digest digest;
  MD5Final(digest, context);
  return MD5ToHex(digest);
}

std::uint32_t ReadLittleEndian32(PackageSource& source, std::uint64_t offset, const char* what) {
  unsigned char bytes[4];
  ReadExactly(source, offset, bytes, 4, what);
  return LoadLittleEndian32(bytes);
}

std::string StoredDigestOf(PackageSource& source) {
  const std::uint64_t size = source.size();
  if (size < kPackageDigestSize)
    throw PackageError("the package of " + std::to_string(size) + " bytes is shorter than its digest");
  std::string stored(kPackageDigestSize, '\0');
  ReadExactly(source, 0, reinterpret_cast<unsigned char*>(stored.data()), kPackageDigestSize, "the digest");
  return stored;
}

void CheckDigest(const std::string& computed, const std::string& stored) {
  if (computed != stored) throw PackageError("the digest does not match the package");
}

// Everything after the digest up to the stream: the list and the sizes.
PackageLayout LayoutOf(PackageSource& source) {
  const std::uint64_t size = source.size();
  std::uint64_t at = kPackageDigestSize;
  const auto list_length = static_cast<std::int32_t>(ReadLittleEndian32(source, at, "the list length"));
  at += 4;
  if (list_length == 0) throw PackageError("the file list is empty (length 0)");
  if (list_length < 0) throw PackageError("list length " + std::to_string(list_length) + " is negative");
  if (static_cast<std::uint64_t>(list_length) > size - at)
    throw PackageError("list length " + std::to_string(list_length) + " is larger than the " +
                       std::to_string(size - at) + " bytes that follow it");
  std::string list(static_cast<std::size_t>(list_length), '\0');
  ReadExactly(source, at, reinterpret_cast<unsigned char*>(list.data()), list.size(), "the file list");
  at += list.size();

  PackageLayout layout;
  layout.inflated_size = ReadLittleEndian32(source, at, "the inflated size");
  at += 4;
  layout.stream_offset = at;
  layout.stream_size = size - at;
  layout.entries = ParseFileList(list, layout.inflated_size);
  if (layout.entries.empty()) throw PackageError("the file list has no lines");
  // Two lines for one file: which copy the install keeps would depend on the
  // order of writing, and the packer never makes such a list.
  if (const std::optional<std::size_t> repeated = FirstRepeatedEntry(layout.entries))
    throw PackageError("line " + std::to_string(*repeated + 1) + " names a file an earlier line names");
  return layout;
}

void InflateToTheEnd(PackageSource& source, const PackageLayout& layout) {
  BlobInflater inflater(source, layout.stream_offset, layout.stream_size, layout.inflated_size);
  inflater.Skip(layout.inflated_size);
  inflater.Finish();
}

}  // namespace

PackageLayout OpenPackage(PackageSource& source) {
  const std::string stored = StoredDigestOf(source);
  CheckDigest(DigestOf(source), stored);
  return LayoutOf(source);
}

PackageLayout VerifyPackage(PackageSource& source) {
  const std::string stored = StoredDigestOf(source);
  // The digest on a thread of its own through a second reader while this one
  // reads the list and inflates the stream: two passes over the package in
  // the time of the longer. Without a second reader or a thread, this reader
  // computes it afterwards. Either way a wrong digest is the fault reported,
  // whatever else is wrong.
  const std::unique_ptr<PackageSource> other = source.OpenAnother();
  std::future<std::string> digest;
  try {
    if (other) digest = std::async(std::launch::async, [&other] { return DigestOf(*other); });
  } catch (const std::system_error&) {
    // No thread to be had.
  }
  if (!digest.valid()) digest = std::async(std::launch::deferred, [&source] { return DigestOf(source); });
  PackageLayout layout;
  try {
    layout = LayoutOf(source);
    InflateToTheEnd(source, layout);
  } catch (const PackageError&) {
    CheckDigest(digest.get(), stored);
    throw;
  }
  CheckDigest(digest.get(), stored);
  return layout;
}

}  // namespace zandor
