#!/bin/bash
# Builds and runs the image button's paint benchmark under Wine (x86_64), on a
# display of its own unless one is set. Prints its table; asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset win64 >/dev/null
cmake --build build/win64 --target bench_button_paint -j 2 >/dev/null
source scripts/wine-env.sh
bash scripts/wine-prefix.sh --reuse >/dev/null

xvfb_pid=""
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null; true; }
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" ]]; then
  n=$((700 + RANDOM % 100))
  while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  sleep 1
fi
wine build/win64/bench/bench_button_paint.exe
