#!/bin/bash
# Saving the client's link, the two ways, under Wine in the benchmarks' prefix
# (Wine's desktop menu builder off, as in every prefix of the project):
# bash bench/link_bench.sh. ROUNDS sets the saves of each way (default 40).
# Prints the table of bench/link_bench.cpp; asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
cmake --preset win64 >/dev/null
cmake --build build/win64 -j2 --target link_bench >/dev/null
export WINEPREFIX="$root/build/bench-wineprefix"
work="$root/build/bench-links"
rm -rf "$work"
mkdir -p "$work/client"
# In a Wine machine of its own, in the benchmarks' prefix.
scripts/wine-machine --own-prefix bash -c 'wine build/win64/bench/link_bench.exe "$(winepath -w "$1" 2>/dev/null)" "$2" \
  </dev/null 2>/dev/null | tr -d "\r"' link_bench "$work" "${ROUNDS:-40}"
