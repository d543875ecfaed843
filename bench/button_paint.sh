#!/bin/bash
# Builds and runs the image button's paint benchmark under Wine (x86_64), in a
# Wine machine of its own (scripts/wine-machine) in the benchmarks' prefix.
# Prints its table; asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset win64 >/dev/null
cmake --build build/win64 --target bench_button_paint -j 2 >/dev/null
# In a Wine machine of its own (display, Wine server, private network).
WINEPREFIX="$PWD/build/bench-wineprefix" exec scripts/wine-machine --own-prefix wine build/win64/bench/bench_button_paint.exe
