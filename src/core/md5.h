// MD5 as RFC 1321 defines it, with the reference design's three steps, and
// the lower-case hex text the product writes digests as.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zandor {

// The 16 digest bytes in the order RFC 1321 outputs them.
using TMD5Digest = std::array<std::uint8_t, 16>;

// The working state of one computation: chaining words, the bit count (low
// word first) and the partial block not yet transformed.
struct TMD5Context {
  std::uint32_t State[4];
  std::uint32_t Count[2];
  std::uint8_t Buffer[64];
};

void MD5Init(TMD5Context& context);
// Whole 64-byte blocks are transformed straight from data; only a partial
// block is kept in the context's buffer.
void MD5Update(TMD5Context& context, const void* data, std::size_t length);
// Fills digest and wipes the context.
void MD5Final(TMD5Digest& digest, TMD5Context& context);

TMD5Digest MD5OfText(std::string_view text);
TMD5Digest MD5OfBuffer(const void* data, std::size_t length);

// 32 characters, digest byte 0 first, high nibble first, "0123456789abcdef".
std::string MD5ToHex(const TMD5Digest& digest);

}  // namespace zandor
