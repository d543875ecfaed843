#!/bin/bash
# Builds the installer with its default (demo) package and runs it under Wine.
# With a display, the wizard opens there and runs until you close it. Without
# one, it installs silently under a private Xvfb and this script prints what
# was installed: files, links, registry values, reports, programs started.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" != --silent ]]; then
  bash scripts/deps.sh
  cmake --preset win64 >/dev/null
  cmake --build --preset win64 -j "$(nproc)"
fi

source scripts/wine-env.sh
bash scripts/wine-prefix.sh --reuse
# Temporary files stay in the build folder too.
export TMPDIR="$PWD/build/tmp"
mkdir -p "$TMPDIR"

installer="build/win64/zandor_setup.exe"

if [[ -n "${DISPLAY:-}" ]]; then
  echo "Running $installer on display $DISPLAY; close the wizard to end it."
  status=0
  wine "$installer" >/dev/null 2>&1 || status=$?
  echo "The installer ended with exit code $status."
  exit 0
fi

# The silent run, its Wine server and its report server in a network of their
# own: its reports reach its own server, not some other program's.
if [[ "${1:-}" != --silent ]]; then
  exec bash scripts/private-net bash "$PWD/scripts/run-demo.sh" --silent
fi

display_number=$((200 + RANDOM % 100))
while [[ -e /tmp/.X11-unix/X$display_number ]]; do display_number=$((display_number + 1)); done
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
wineserver -p -f >/dev/null 2>&1 &
wineserver_pid=$!
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$wineserver_pid" "$xvfb_pid" 2>/dev/null || true
  wait "$wineserver_pid" "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

echo "No display: running $installer under Xvfb $DISPLAY, silently."
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
export ZANDOR_BUILD_DIR="$PWD/build/win64" ZANDOR_SOURCE_DIR="$PWD" ZANDOR_DEMO_DIR="$PWD/build/win64/demo/client"
python3 scripts/demo_silent.py
