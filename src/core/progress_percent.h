// The progress shown while entry index of count is worked on.
#pragma once

#include <cstdint>

namespace zandor {

// index / count * 100 rounded to the nearest integer, halves to the even
// neighbour: 0 for the first entry; below 100 for the last one while count
// is under 200.
constexpr int ProgressPercent(std::uint64_t index, std::uint64_t count) {
  if (count == 0) return 0;
  const std::uint64_t scaled = index * 100;
  std::uint64_t quotient = scaled / count;
  const std::uint64_t twice_rest = scaled % count * 2;
  if (twice_rest > count || (twice_rest == count && quotient % 2 == 1)) ++quotient;
  return static_cast<int>(quotient);
}

}  // namespace zandor
