/*
 * Computes MD5 digests, in pieces or in one call, and writes them as hex. MD5Init must come before
 * the first MD5Update. MD5Update counts the bits, feeds complete blocks to Transform and keeps the
 * rest in Buffer. MD5Final pads through MD5Update itself, reads the digest out of State and clears
 * the context, which then needs MD5Init again before another message. MD5OfText and MD5OfBuffer
 * run the whole sequence on a context of their own.
 */
#include "core/md5.h"

#include <algorithm>
#include <cstring>

namespace zandor {

namespace {

// n must lie in 1 to 31, as a shift by 32 is undefined; the steps use 4 to 23.
inline std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline std::uint32_t LoadLittleEndian(const std::uint8_t* p) {
  // Each byte is widened before its shift: as a promoted int, a byte of 0x80 or more shifted by 24
  // would not fit.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void StoreLittleEndian(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// The four round functions; F and G in the forms that need one operation
// less than RFC 1321's and give the same bits.
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); }
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (z & (x ^ y)); }
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// One step changes only the word passed as a, using the other three. It expands to two statements,
// so it cannot be the unbraced body of an if or a loop.
#define MD5_STEP(f, a, b, c, d, x, s, t) \
  a += f(b, c, d) + (x) + (t);           \
  a = RotateLeft(a, s) + b

void Transform(std::uint32_t state[4], const std::uint8_t block[64]) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(block + 4 * i);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  // The arguments turn by one place each line, so the word just written becomes b of the next
  // step, and after four lines the order is back at the start.
  MD5_STEP(F, a, b, c, d, x[0], 7, 0xd76aa478);
  MD5_STEP(F, d, a, b, c, x[1], 12, 0xe8c7b756);
  MD5_STEP(F, c, d, a, b, x[2], 17, 0x242070db);
  MD5_STEP(F, b, c, d, a, x[3], 22, 0xc1bdceee);
  MD5_STEP(F, a, b, c, d, x[4], 7, 0xf57c0faf);
  MD5_STEP(F, d, a, b, c, x[5], 12, 0x4787c62a);
  MD5_STEP(F, c, d, a, b, x[6], 17, 0xa8304613);
  MD5_STEP(F, b, c, d, a, x[7], 22, 0xfd469501);
  MD5_STEP(F, a, b, c, d, x[8], 7, 0x698098d8);
  MD5_STEP(F, d, a, b, c, x[9], 12, 0x8b44f7af);
  MD5_STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1);
  MD5_STEP(F, b, c, d, a, x[11], 22, 0x895cd7be);
  MD5_STEP(F, a, b, c, d, x[12], 7, 0x6b901122);
  MD5_STEP(F, d, a, b, c, x[13], 12, 0xfd987193);
  MD5_STEP(F, c, d, a, b, x[14], 17, 0xa679438e);
  MD5_STEP(F, b, c, d, a, x[15], 22, 0x49b40821);

  // Each round reads all 16 words once in its own order: here the index grows by 5 modulo 16 from
  // 1, in the third round by 3 from 5, in the last by 7 from 0.
  MD5_STEP(G, a, b, c, d, x[1], 5, 0xf61e2562);
  MD5_STEP(G, d, a, b, c, x[6], 9, 0xc040b340);
  MD5_STEP(G, c, d, a, b, x[11], 14, 0x265e5a51);
  MD5_STEP(G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
  MD5_STEP(G, a, b, c, d, x[5], 5, 0xd62f105d);
  MD5_STEP(G, d, a, b, c, x[10], 9, 0x02441453);
  MD5_STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681);
  MD5_STEP(G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
  MD5_STEP(G, a, b, c, d, x[9], 5, 0x21e1cde6);
  MD5_STEP(G, d, a, b, c, x[14], 9, 0xc33707d6);
  MD5_STEP(G, c, d, a, b, x[3], 14, 0xf4d50d87);
  MD5_STEP(G, b, c, d, a, x[8], 20, 0x455a14ed);
  MD5_STEP(G, a, b, c, d, x[13], 5, 0xa9e3e905);
  MD5_STEP(G, d, a, b, c, x[2], 9, 0xfcefa3f8);
  MD5_STEP(G, c, d, a, b, x[7], 14, 0x676f02d9);
  MD5_STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

  MD5_STEP(H, a, b, c, d, x[5], 4, 0xfffa3942);
  MD5_STEP(H, d, a, b, c, x[8], 11, 0x8771f681);
  MD5_STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122);
  MD5_STEP(H, b, c, d, a, x[14], 23, 0xfde5380c);
  MD5_STEP(H, a, b, c, d, x[1], 4, 0xa4beea44);
  MD5_STEP(H, d, a, b, c, x[4], 11, 0x4bdecfa9);
  MD5_STEP(H, c, d, a, b, x[7], 16, 0xf6bb4b60);
  MD5_STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70);
  MD5_STEP(H, a, b, c, d, x[13], 4, 0x289b7ec6);
  MD5_STEP(H, d, a, b, c, x[0], 11, 0xeaa127fa);
  MD5_STEP(H, c, d, a, b, x[3], 16, 0xd4ef3085);
  MD5_STEP(H, b, c, d, a, x[6], 23, 0x04881d05);
  MD5_STEP(H, a, b, c, d, x[9], 4, 0xd9d4d039);
  MD5_STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5);
  MD5_STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8);
  MD5_STEP(H, b, c, d, a, x[2], 23, 0xc4ac5665);

  MD5_STEP(I, a, b, c, d, x[0], 6, 0xf4292244);
  MD5_STEP(I, d, a, b, c, x[7], 10, 0x432aff97);
  MD5_STEP(I, c, d, a, b, x[14], 15, 0xab9423a7);
  MD5_STEP(I, b, c, d, a, x[5], 21, 0xfc93a039);
  MD5_STEP(I, a, b, c, d, x[12], 6, 0x655b59c3);
  MD5_STEP(I, d, a, b, c, x[3], 10, 0x8f0ccc92);
  MD5_STEP(I, c, d, a, b, x[10], 15, 0xffeff47d);
  MD5_STEP(I, b, c, d, a, x[1], 21, 0x85845dd1);
  MD5_STEP(I, a, b, c, d, x[8], 6, 0x6fa87e4f);
  MD5_STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
  MD5_STEP(I, c, d, a, b, x[6], 15, 0xa3014314);
  MD5_STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1);
  MD5_STEP(I, a, b, c, d, x[4], 6, 0xf7537e82);
  MD5_STEP(I, d, a, b, c, x[11], 10, 0xbd3af235);
  MD5_STEP(I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
  MD5_STEP(I, b, c, d, a, x[9], 21, 0xeb86d391);

  // The block's result is added to the words it started from, which carries every earlier block
  // into the digest.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

#undef MD5_STEP

}  // namespace

void MD5Init(TMD5Context& context) {
  context.State[0] = 0x67452301;
  context.State[1] = 0xefcdab89;
  context.State[2] = 0x98badcfe;
  context.State[3] = 0x10325476;
  context.Count[0] = 0;
  context.Count[1] = 0;
  std::memset(context.Buffer, 0, sizeof context.Buffer);
}

void MD5Update(TMD5Context& context, const void* data, std::size_t length) {
  const auto* input = static_cast<const std::uint8_t*>(data);
  // Count holds bits, so the number of bytes waiting in Buffer follows from it: after 70 bytes it
  // is 560, and 560 >> 3 is 70, which leaves 6.
  std::size_t used = (context.Count[0] >> 3) & 63;

  const std::uint64_t bits = static_cast<std::uint64_t>(length) << 3;
  const std::uint32_t low = context.Count[0];
  context.Count[0] += static_cast<std::uint32_t>(bits);
  // A sum smaller than the old low word has wrapped: 0xfffffff8 plus 8 bits gives 0, and 1 goes to
  // the high word.
  context.Count[1] += static_cast<std::uint32_t>(bits >> 32) + (context.Count[0] < low ? 1 : 0);

  if (used > 0) {
    const std::size_t take = std::min<std::size_t>(64 - used, length);
    std::memcpy(context.Buffer + used, input, take);
    used += take;
    input += take;
    length -= take;
    if (used < 64) return;
    Transform(context.State, context.Buffer);
  }
  for (; length >= 64; input += 64, length -= 64) Transform(context.State, input);
  if (length > 0) std::memcpy(context.Buffer, input, length);
}

void MD5Final(TMD5Digest& digest, TMD5Context& context) {
  // The length is saved before padding, because MD5Update counts the padding too.
  std::uint8_t count[8];
  StoreLittleEndian(count, context.Count[0]);
  StoreLittleEndian(count + 4, context.Count[1]);
  static const std::uint8_t kPadding[64] = {0x80};
  const std::size_t used = (context.Count[0] >> 3) & 63;
  // Pads with 0x80 and zeros to 56 bytes in the block, at least one byte: 55 used takes 1, 56 used
  // takes 64. The 8 length bytes then fill the block exactly, so MD5Update transforms it and
  // nothing stays pending.
  MD5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
  MD5Update(context, count, 8);
  for (int i = 0; i < 4; ++i) StoreLittleEndian(digest.data() + 4 * i, context.State[i]);
  // Nothing of the message stays behind in the caller's memory.
  volatile std::uint8_t* wipe = reinterpret_cast<volatile std::uint8_t*>(&context);
  for (std::size_t i = 0; i < sizeof context; ++i) wipe[i] = 0;
}

TMD5Digest MD5OfText(std::string_view text) { return MD5OfBuffer(text.data(), text.size()); }

TMD5Digest MD5OfBuffer(const void* data, std::size_t length) {
  TMD5Context context;
  MD5Init(context);
  MD5Update(context, data, length);
  TMD5Digest digest;
  MD5Final(digest, context);
  return digest;
}

std::string MD5ToHex(const TMD5Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(32, '0');
  for (std::size_t i = 0; i < digest.size(); ++i) {
    // Byte 0x0a gives "0a": a leading zero is kept, so the two characters stay in their places.
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 15];
  }
  return hex;
}

}  // namespace zandor
