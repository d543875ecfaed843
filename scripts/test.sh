#!/bin/bash
# The whole test suite, from a fresh clone: builds every preset (warnings are
# errors in all of them), then runs each build tree's tests with its own CTest
# run: native unit tests and the format check, the same under AddressSanitizer
# and UBSan and under ThreadSanitizer, short fuzz runs, the Windows tests and
# end-to-end runs under Wine and Xvfb (with a signed installer) for the x86_64
# tree, and the same for the i686 tree under 32-bit Wine in the i686 machine
# (scripts/machine32.sh). Every Windows and end-to-end test runs in a Wine
# machine of its own (scripts/wine-machine, machine32.sh run): the tests of a
# tree run side by side (`ctest -j`, sized by the cores and the memory), and
# the two Windows trees run at the same time as the native ones. Each run's
# output goes to build/test-logs/NAME.log and is shown when the run ends.
# Every run goes on after a failed one; a summary of the runs closes the
# output; non-zero on failure.
#   ZANDOR_TEST_JOBS   the tests each CTest run keeps going at once
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(native native-asan native-tsan fuzz win64 win32)
bash scripts/deps.sh
bash scripts/machine32.sh setup
for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
done

# A Wine machine takes about half a GiB at its peak (more under emulation):
# no more at once than the memory holds, nor more than the cores.
cores="$(nproc)"
memory_gib=$(($(awk '/^MemAvailable:/ {print $2}' /proc/meminfo) / 1048576))
jobs="${ZANDOR_TEST_JOBS:-$((cores < memory_gib ? cores : memory_gib))}"
((jobs >= 1)) || jobs=1

# Temporary files of the tests stay in the build folder too.
export TMPDIR="$PWD/build/tmp"
rm -rf "$TMPDIR" build/machines build/i686/machines
mkdir -p "$TMPDIR"
# The prefix every x86_64 machine copies, made fresh (the i686 machine's
# template is in its cache, made by machine32.sh setup).
bash scripts/wine-prefix.sh

logs="$PWD/build/test-logs"
rm -rf "$logs"
mkdir -p "$logs"
declare -A pids
start() {  # start NAME ctest-arguments...: one CTest run in the background
  local name=$1
  shift
  # A failed test shows its own output: a failure seen once in CI can be read.
  ctest --output-on-failure "$@" >"$logs/$name.log" 2>&1 &
  pids[$name]=$!
}
failed=()
finish() {  # finish NAME: waits for the run, shows its output, notes a failure
  local name=$1 status=0
  wait "${pids[$name]}" || status=$?
  echo "== $name"
  cat "$logs/$name.log"
  ((status == 0)) || failed+=("$name")
}
begin=$SECONDS
# The longest first.
start win32 --preset win32 -j "$jobs"
start win64 --preset win64 -j "$jobs"
start native --preset native -j "$jobs"
finish native
start native-asan --preset native-asan -j "$jobs"
finish native-asan
start native-tsan --preset native-tsan -j "$jobs"
finish native-tsan
start fuzz --preset fuzz -j "$jobs"
finish fuzz
finish win64
finish win32

echo "== summary ($((SECONDS - begin)) s of test runs, $jobs tests at once per run)"
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all test runs passed: ${presets[*]}"
