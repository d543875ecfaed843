#!/bin/bash
# Builds the installer with its default (demo) package and runs it under Wine.
# With a display, the wizard opens there and runs until you close it. Without
# one, it runs under a private Xvfb and this script prints what happened.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)"

source scripts/wine-env.sh
[[ -f "$WINEPREFIX/system.reg" ]] || bash scripts/wine-prefix.sh

installer="build/win64/zandor_setup.exe"
wintool() { wine build/win64/e2e-tools/wintool.exe "$@" 2>/dev/null; }

if [[ -n "${DISPLAY:-}" ]]; then
  echo "Running $installer on display $DISPLAY; close the wizard to end it."
  status=0
  wine "$installer" >/dev/null 2>&1 || status=$?
  echo "The installer ended with exit code $status."
  exit 0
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

echo "No display: running $installer under Xvfb $DISPLAY."
wine "$installer" >/dev/null 2>&1 &
installer_pid=$!
state="none"
for _ in $(seq 150); do
  state="$(wintool window TMain_Frm | tr -d '\r')"
  [[ "$state" == visible* ]] && break
  kill -0 "$installer_pid" 2>/dev/null || break
  sleep 0.2
done
echo "Wizard window: ${state:-none} (state, width, height)"
mkdir -p build
import -window root build/demo-screenshot.png 2>/dev/null && echo "Screenshot: build/demo-screenshot.png"
wintool close TMain_Frm || true
status=0
wait "$installer_pid" || status=$?
echo "The installer ended with exit code $status."
