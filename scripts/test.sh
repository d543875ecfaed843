#!/bin/bash
# The whole test suite: native unit tests, Windows tests under Wine, and
# end-to-end runs of the real installer under Wine and Xvfb. Builds the native,
# win64 and win32 presets first (win32 is linked, not run: 32-bit programs do
# not run on these machines). Ends with CTest's summary; non-zero on failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

bash scripts/deps.sh

jobs="$(nproc)"
for preset in native win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

source scripts/wine-env.sh
bash scripts/wine-prefix.sh

xvfb_pid=""
wineserver_pid=""
cleanup() {
  if [[ -n "$wineserver_pid" ]]; then
    # The server ends its programs (Wine's services too), then itself.
    wineserver -k >/dev/null 2>&1 || true
    kill "$wineserver_pid" 2>/dev/null || true
    wait "$wineserver_pid" 2>/dev/null || true
  fi
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# A display of our own, whatever the caller has.
display_number=$((90 + RANDOM % 100))
while [[ -e /tmp/.X11-unix/X$display_number || -e /tmp/.X$display_number-lock ]]; do
  display_number=$((display_number + 1))
done
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
for _ in $(seq 50); do
  xdpyinfo >/dev/null 2>&1 && break
  [[ -e /tmp/.X11-unix/X$display_number ]] && break
  sleep 0.1
done

wineserver -p -f >/dev/null 2>&1 &
wineserver_pid=$!
sleep 0.5
kill -0 "$wineserver_pid" 2>/dev/null || { echo "the Wine server did not start" >&2; exit 1; }
# Wine's own services start with the first program; start them here, detached
# from any pipe, so CTest never waits on a service that holds a test's output.
wine cmd /c exit >/dev/null 2>&1 </dev/null || true

# One run over both build trees, so one summary closes the output.
mkdir -p build/all
cat >build/all/CTestTestfile.cmake <<CTEST
subdirs("$root/build/native")
subdirs("$root/build/win64")
CTEST
status=0
ctest --test-dir build/all -j "$jobs" --output-on-failure --timeout 900 || status=$?
exit "$status"
