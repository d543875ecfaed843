/*
 * Builds a package as a stream whose digest covers exactly what the sink received, because head
 * and compressed output alike pass through Send. The constructor emits the head, Write feeds the
 * blob through Deflate, and one closing Finish flushes the stream and yields the digest.
 * ComposePackage collects the sink's bytes in memory and puts that digest in front of them.
 */
#include "core/package_writer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>

#include "core/package_error.h"

namespace zandor {

namespace {

void AppendLittleEndian32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

std::string PackageHead(std::string_view list, std::uint32_t inflated_size) {
  // The length goes out as four bytes, but the limit is the signed maximum, 2147483647.
  if (list.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw PackageError("the file list of " + std::to_string(list.size()) + " bytes is too long for a package");
  std::string head;
  head.reserve(8 + list.size());
  AppendLittleEndian32(head, static_cast<std::uint32_t>(list.size()));
  head.append(list);
  AppendLittleEndian32(head, inflated_size);
  return head;
}

std::string SealPackage(std::string_view body) {
  return MD5ToHex(MD5OfBuffer(body.data(), body.size())) + std::string(body);
}

PackageWriter::PackageWriter(std::string_view list, std::uint32_t inflated_size, int level, Sink sink)
    : sink_(std::move(sink)), inflated_size_(inflated_size), out_(256 * 1024) {
  if (deflateInit(&z_, level) != Z_OK) throw PackageError("cannot start compressing at level " + std::to_string(level));
  MD5Init(md5_);
  const std::string head = PackageHead(list, inflated_size);
  Send(reinterpret_cast<const unsigned char*>(head.data()), head.size());
}

PackageWriter::~PackageWriter() { deflateEnd(&z_); }

void PackageWriter::Send(const unsigned char* data, std::size_t size) {
  MD5Update(md5_, data, size);
  sink_(data, size);
}

void PackageWriter::Deflate(int flush) {
  for (;;) {
    z_.next_out = out_.data();
    z_.avail_out = static_cast<uInt>(out_.size());
    const int code = deflate(&z_, flush);
    // Z_BUF_ERROR is let through: it only means that a call had nothing to do, as when the
    // previous one filled out_ exactly.
    if (code == Z_STREAM_ERROR) throw PackageError("compressing failed");
    Send(out_.data(), out_.size() - z_.avail_out);
    // Without a flush, spare output room shows that all input was taken; a full buffer may leave
    // more pending. Finishing has to go on until zlib reports the stream's end.
    if (flush == Z_FINISH ? code == Z_STREAM_END : z_.avail_out != 0) return;
  }
}

void PackageWriter::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  written_ += size;
  while (size > 0) {
    // zlib counts input in a uInt, so larger writes go in slices.
    const std::size_t take = std::min<std::size_t>(size, UINT_MAX);
    z_.next_in = const_cast<Bytef*>(bytes);
    z_.avail_in = static_cast<uInt>(take);
    Deflate(Z_NO_FLUSH);
    bytes += take;
    size -= take;
  }
}

std::string PackageWriter::Finish() {
  // The announced size has already gone out in the head, so a different count can only be refused
  // here.
  if (written_ != inflated_size_)
    throw PackageError(std::to_string(written_) + " blob bytes written, " + std::to_string(inflated_size_) +
                       " announced");
  z_.next_in = nullptr;
  z_.avail_in = 0;
  Deflate(Z_FINISH);
  TMD5Digest digest;
  MD5Final(digest, md5_);
  return MD5ToHex(digest);
}

std::string CompressBlob(std::string_view bytes, int level) {
  // Holds the buffer's capacity going in and the compressed length coming out.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), level) != Z_OK)
    throw PackageError("compressing " + std::to_string(bytes.size()) + " bytes failed");
  out.resize(size);
  return out;
}

std::string ComposePackage(std::string_view list, std::string_view blob, int level) {
  if (blob.size() > std::numeric_limits<std::uint32_t>::max()) throw PackageError("blob larger than 4 GiB");
  std::string body;
  PackageWriter writer(
      list, static_cast<std::uint32_t>(blob.size()), level,
      [&body](const unsigned char* data, std::size_t size) { body.append(reinterpret_cast<const char*>(data), size); });
  writer.Write(blob.data(), blob.size());
  // Finish appends the stream's tail to body; the concatenation takes body by reference and so
  // sees it.
  return writer.Finish() + body;
}

}  // namespace zandor
