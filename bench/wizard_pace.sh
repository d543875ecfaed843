#!/bin/bash
# The wizard under load, under Wine in a Wine machine of its own:
# how long the window keeps a caller waiting during a one-click install of a
# package with a 256 MB file beside a thousand small ones. Measures and
# prints; asserts nothing. Rounds: BENCH_RUNS (default 3).
#   bash bench/wizard_pace.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/deps.sh
cmake --preset win64 >/dev/null
cmake --build build/win64 -j2 --target zandor_setup wintool demo_zandor demo_zdtip mkpayload

export TMPDIR="$root/build/tmp"
mkdir -p "$TMPDIR"
export WINEPREFIX="$root/build/bench-wineprefix"
# In a Wine machine of its own (display, Wine server, private network), in
# the benchmarks' prefix.
ZANDOR_BUILD_DIR="$root/build/win64" ZANDOR_SOURCE_DIR="$root" ZANDOR_DEMO_DIR="$root/build/win64/demo/client" \
  scripts/wine-machine --own-prefix python3 bench/wizard_pace.py
