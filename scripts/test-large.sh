#!/bin/bash
# The slow tests of large packages (tests/large): installers carrying a
# package at the format's 4 GiB limit, x86_64 under the host's Wine and i686
# in the i686 test machine, and a signed installer of about 3.2 GB.
#
#   bash scripts/test-large.sh [win64] [win32]     (default: both)
#
# Needs about 20 GB free in build/ and takes some minutes per tree (longer
# for i686, whose Wine runs under emulation); everything it makes lies in
# build/large and in the machine's folder and is removed at the end, whatever happens. Runs like
# the test command: builds first, then each tree in a Wine machine of its own
# (a copy of the prepared prefix, its own Xvfb, Wine server and private
# network).
set -euo pipefail
cd "$(dirname "$0")/.."

trees=("$@")
((${#trees[@]})) || trees=(win64 win32)
bash scripts/deps.sh
if [[ " ${trees[*]} " == *" win32 "* ]]; then bash scripts/machine32.sh setup; fi
for tree in "${trees[@]}"; do
  cmake --preset "$tree" >/dev/null
  cmake --build --preset "$tree" -j2
done

# A temporary folder of its own: the test command's is left alone.
rm -rf build/large
trap 'rm -rf build/large' EXIT
failed=()
for tree in "${trees[@]}"; do
  echo "== $tree"
  export ZANDOR_BUILD_DIR="$PWD/build/$tree" ZANDOR_SOURCE_DIR="$PWD" ZANDOR_DEMO_DIR="$PWD/build/$tree/demo/client"
  # Each tree in a Wine machine of its own (scripts/wine-machine, or the
  # i686 machine), whose $TMPDIR lies in its folder below build/.
  if [[ $tree == win32 ]]; then
    ZANDOR_WINE="$PWD/scripts/wine32-run" bash scripts/machine32.sh run python3 tests/large/test_large_package.py ||
      failed+=("$tree")
  else
    ZANDOR_WINE="$PWD/scripts/wine-run" scripts/wine-machine python3 tests/large/test_large_package.py ||
      failed+=("$tree")
  fi
done

echo "== summary"
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "large package tests passed: ${trees[*]}"
