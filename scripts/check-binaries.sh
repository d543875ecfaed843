#!/bin/bash
# Checks a built installer: a GUI program of the expected machine that imports
# only DLLs every Windows has, so the one file runs on its own.
#   check-binaries.sh EXE i386|x86-64
set -euo pipefail
exe="$1"
machine="$2"
objdump_tool="x86_64-w64-mingw32-objdump"

headers="$("$objdump_tool" -p "$exe")"
format="$("$objdump_tool" -f "$exe" | sed -n 's/.*file format \(.*\)$/\1/p')"
case "$machine" in
  i386) [[ "$format" == "pei-i386" ]] || { echo "$exe: format $format, expected pei-i386"; exit 1; } ;;
  x86-64) [[ "$format" == "pei-x86-64" ]] || { echo "$exe: format $format, expected pei-x86-64"; exit 1; } ;;
  *) echo "unknown machine $machine"; exit 2 ;;
esac
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || { echo "$exe: not a GUI program"; exit 1; }

system_dlls="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll version.dll
comctl32.dll comdlg32.dll oleacc.dll shlwapi.dll winhttp.dll windowscodecs.dll msimg32.dll msvcrt.dll ws2_32.dll uxtheme.dll"
status=0
while read -r dll; do
  lower="$(tr 'A-Z' 'a-z' <<<"$dll")"
  if ! grep -qw -- "$lower" <<<"$system_dlls"; then
    echo "$exe imports $dll, which is not a system DLL"
    status=1
  fi
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
[[ $status == 0 ]] && echo "$exe: $format GUI program, system DLLs only"
exit $status
