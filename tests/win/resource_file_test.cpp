// A resource read from the program's own file, piece by piece through a small
// buffer, gives the bytes the loader mapped.
#include "win/resource_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/error.h"
#include "win/module.h"

namespace zandor {
namespace {

std::vector<unsigned char> ReadAll(win::FileRegionReader& reader, std::size_t step) {
  std::vector<unsigned char> out;
  while (out.size() < reader.size()) {
    const auto piece = reader.Read(out.size(), step);
    if (piece.empty()) break;
    EXPECT_LE(piece.size(), step);
    out.insert(out.end(), piece.begin(), piece.end());
  }
  return out;
}

TEST(ResourceFile, ReadsTheMappedBytesFromTheFileInPieces) {
  const HMODULE self = ::GetModuleHandleW(nullptr);
  const win::ResourceBytes mapped = win::LoadRcData(self, "PAGE1_BACKGROUND");
  const std::vector<unsigned char> expected(mapped.data, mapped.data + mapped.size);
  const win::FileRegion region = win::ResourceFileRegion(self, "PAGE1_BACKGROUND");
  EXPECT_EQ(region.size, mapped.size);
  // Buffers smaller than, equal to and larger than the steps, steps that do
  // not divide the buffer, and one buffer larger than the whole resource.
  const struct {
    std::size_t buffer, step;
  } cases[] = {{4096, 4096}, {4096, 1000}, {1000, 4096}, {65536, 7}, {1 << 24, 1 << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.buffer) + " / " + std::to_string(c.step));
    win::FileRegionReader reader(region, c.buffer);
    EXPECT_EQ(ReadAll(reader, c.step), expected);
  }

  win::FileRegionReader reader(region, 4096);
  // Anywhere, backwards too, and nothing at or past the end.
  const std::uint64_t middle = region.size / 2;
  const auto piece = reader.Read(middle, 16);
  ASSERT_EQ(piece.size(), 16u);
  EXPECT_TRUE(std::equal(piece.begin(), piece.end(), expected.begin() + static_cast<long>(middle)));
  const auto first = reader.Read(0, 3);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(std::string(first.begin(), first.end()), "GIF");
  EXPECT_EQ(reader.Read(region.size - 1, 10).size(), 1u);
  EXPECT_TRUE(reader.Read(region.size, 10).empty());
}

TEST(ResourceFile, AMissingResourceIsNamed) {
  try {
    win::ResourceFileRegion(::GetModuleHandleW(nullptr), "NO_SUCH_RESOURCE");
    FAIL() << "no error";
  } catch (const win::Win32Error& error) {
    EXPECT_NE(std::string(error.what()).find("NO_SUCH_RESOURCE"), std::string::npos);
  }
}

}  // namespace
}  // namespace zandor
