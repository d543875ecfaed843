// MD5 against RFC 1321's own examples and against digests taken with
// coreutils' md5sum for the padding boundaries.
#include "core/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zandor {
namespace {

TEST(MD5, ReproducesTheRfc1321Examples) {
  const struct {
    const char* message;
    const char* hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MD5ToHex(MD5OfText(c.message)), c.hex) << '"' << c.message << '"';
    EXPECT_EQ(MD5ToHex(MD5OfBuffer(c.message, std::strlen(c.message))), c.hex) << '"' << c.message << '"';
  }
}

TEST(MD5, PaddingBoundaries) {
  // Lengths around the point where the bit count no longer fits the last block.
  const struct {
    std::size_t length;
    const char* hex;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},
  };
  for (const auto& c : cases) EXPECT_EQ(MD5ToHex(MD5OfText(std::string(c.length, 'a'))), c.hex) << c.length;
}

TEST(MD5, DigestsTheCodePage936BytesOfAText) {
  // "系统提示" as code page 936.
  EXPECT_EQ(MD5ToHex(MD5OfText("\xCF\xB5\xCD\xB3\xCC\xE1\xCA\xBE")), "dc59b9aa29b3eea4e882d700aabfff4e");
}

TEST(MD5, PiecewiseUpdatesGiveTheOneShotDigest) {
  std::string message;
  for (int i = 0; i < 3 * 256; ++i) message.push_back(static_cast<char>(i));
  const std::string expected = "e6899eaaf06fd702f3ed3f988eb19362";
  ASSERT_EQ(MD5ToHex(MD5OfBuffer(message.data(), message.size())), expected);
  // Every split into three parts whose first cut is within the first two
  // blocks, so a partial buffer meets whole blocks from every offset.
  for (std::size_t first = 0; first <= 130; ++first) {
    for (std::size_t second : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{200}}) {
      TMD5Context context;
      MD5Init(context);
      MD5Update(context, message.data(), first);
      MD5Update(context, message.data() + first, second);
      MD5Update(context, message.data() + first + second, message.size() - first - second);
      TMD5Digest digest;
      MD5Final(digest, context);
      ASSERT_EQ(MD5ToHex(digest), expected) << first << "+" << second;
    }
  }
}

TEST(MD5, FinalWipesTheContext) {
  TMD5Context context;
  MD5Init(context);
  MD5Update(context, "secret text", 11);
  TMD5Digest digest;
  MD5Final(digest, context);
  const TMD5Context zero{};
  EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

TEST(MD5, HexIsLowerCaseByteZeroFirstHighNibbleFirst) {
  TMD5Digest digest{};
  digest[0] = 0xAB;
  digest[1] = 0x01;
  digest[15] = 0xF0;
  EXPECT_EQ(MD5ToHex(digest), "ab0100000000000000000000000000f0");
}

}  // namespace
}  // namespace zandor
