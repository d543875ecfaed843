#!/bin/bash
# The whole test suite, from a fresh clone: builds every preset (warnings are
# errors in all of them), then runs each build tree's tests with its own CTest
# run: native unit tests and the format check, the same under AddressSanitizer
# and UBSan and under ThreadSanitizer, short fuzz runs, the Windows tests and end-to-end runs under Wine
# and Xvfb (with a signed installer) for the x86_64 tree, and the same for the
# i686 tree under 32-bit Wine in the i686 machine (scripts/machine32.sh).
# The test runs are in a network namespace of their own
# (scripts/private-net). Every run goes on after a failed one; a summary of
# the runs closes the output; non-zero on failure.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
presets=(native native-asan native-tsan fuzz win64 win32)
if [[ "${1:-}" != --run ]]; then
  bash scripts/deps.sh
  bash scripts/machine32.sh setup
  for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
  done
  # The runs, with their Wine servers, in a network of their own: only the
  # tests' own programs reach their report servers' port.
  exec bash scripts/private-net bash "$PWD/scripts/test.sh" --run
fi

# Temporary files of the tests stay in the build folder too.
export TMPDIR="$PWD/build/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

source scripts/wine-env.sh
bash scripts/wine-prefix.sh

# A display and a Wine server of our own, whatever the caller has.
source scripts/wine-machine.sh
trap wine_machine_stop EXIT
wine_machine_start 90 189

failed=()
run() {  # run NAME ctest-arguments...: one CTest run, its failure noted
  local name=$1
  shift
  echo "== $name"
  # The i686 tree's tests run under 32-bit Wine, inside the i686 machine.
  local machine=()
  [[ $name == win32 ]] && machine=(bash scripts/machine32.sh run)
  # A failed test shows its own output: a failure seen once in CI can be read.
  "${machine[@]}" ctest --output-on-failure "$@" || failed+=("$name")
}
run native --preset native -j "$jobs"
run native-asan --preset native-asan -j "$jobs"
run native-tsan --preset native-tsan -j "$jobs"
run fuzz --preset fuzz
run win64 --preset win64 -j "$jobs"
run win32 --preset win32 -j "$jobs"

echo "== summary"
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all test runs passed: ${presets[*]}"
