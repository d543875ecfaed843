#!/bin/bash
# The whole test suite: native unit tests, Windows tests under Wine, and
# end-to-end runs of the real installer under Wine and Xvfb. Builds the native,
# win64 and win32 presets first; the win32 tree's tests run under 32-bit Wine
# in the i686 machine (scripts/machine32.sh). Ends with CTest's summary per
# run; non-zero on failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

bash scripts/deps.sh
bash scripts/machine32.sh setup

jobs="$(nproc)"
for preset in native win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

source scripts/wine-env.sh
bash scripts/wine-prefix.sh

# A display and a Wine server of our own, whatever the caller has.
source scripts/wine-machine.sh
trap wine_machine_stop EXIT
wine_machine_start 90 189

# One run over both build trees, so one summary closes the output.
mkdir -p build/all
cat >build/all/CTestTestfile.cmake <<CTEST
subdirs("$root/build/native")
subdirs("$root/build/win64")
CTEST
status=0
ctest --test-dir build/all -j "$jobs" --output-on-failure --timeout 900 || status=$?
# The i686 build, on the same display, with 32-bit Wine of its own.
bash scripts/machine32.sh run ctest --test-dir build/win32 -j "$jobs" --output-on-failure --timeout 900 || status=$?
exit "$status"
