#!/bin/bash
# The idle wizard, ours against an NSIS MUI2 wizard of the same files (the
# demo client package), under Wine on a display and Wine server of this
# run's own: time to the window on screen, idle CPU of the installer, the Wine
# server and the X server, steady and peak working set
# (bench/wizard_idle_cpu.py). BENCH_RUNS sets the rounds (default 3),
# BENCH_IDLE_SECONDS the idle time measured in each (default 30).
# Asserts nothing; figures swing with the load of a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
work="$root/build/bench-wizard"
export WINEPREFIX="$root/build/bench-wizard-prefix"
source scripts/wine-env.sh

command -v makensis >/dev/null || {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nsis >/dev/null
}
cmake --preset win64 >/dev/null
cmake --build build/win64 -j2 --target zandor_setup demo_zandor
rm -rf "$work"
mkdir -p "$work"
client="$root/build/win64/demo/client"
cat >"$work/wizard_nsis.nsi" <<NSI
Unicode true
Target amd64-unicode
SetCompressor zlib
!include MUI2.nsh
Name "Zandor"
Caption "Zandor NSIS"
OutFile "$work/zandor_nsis_wizard.exe"
InstallDir "\$PROGRAMFILES64\\zandor_nsis"
RequestExecutionLevel admin
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "SimpChinese"
Section
  SetOutPath "\$INSTDIR"
  File /r "$client/*"
SectionEnd
NSI
makensis -V1 "$work/wizard_nsis.nsi"
# In a Wine machine of its own (display, Wine server, private network), in
# the benchmark's prefix.
scripts/wine-machine --own-prefix python3 bench/wizard_idle_cpu.py --rounds "${BENCH_RUNS:-3}" --seconds "${BENCH_IDLE_SECONDS:-30}" \
  build/win64/zandor_setup.exe \
  "$work/zandor_nsis_wizard.exe"
