#!/bin/bash
# Checks a built installer: a GUI program of the expected machine that imports
# only DLLs every Windows has, so the one file runs on its own, and that at its
# load only known DLLs of Windows 7 to 11 (which the system always takes from
# its own folder), and the common controls, which the manifest binds side by
# side: a DLL the loader looked for by name beside the program (a downloads
# folder) would run before the program's first instruction. Every other DLL
# is delay-imported (cmake/delay_imports.cmake).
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

known_dlls="advapi32.dll comdlg32.dll gdi32.dll imagehlp.dll imm32.dll kernel32.dll msctf.dll msvcrt.dll
normaliz.dll nsi.dll ole32.dll oleaut32.dll psapi.dll rpcrt4.dll sechost.dll setupapi.dll shell32.dll shlwapi.dll
user32.dll wldap32.dll ws2_32.dll"
system_dlls="$known_dlls comctl32.dll"
status=0
while read -r dll; do
  lower="$(tr 'A-Z' 'a-z' <<<"$dll")"
  if ! grep -qw -- "$lower" <<<"$system_dlls"; then
    echo "$exe imports $dll at load time, which is not a known DLL: delay-import it"
    status=1
  fi
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
[[ $status == 0 ]] && echo "$exe: $format GUI program, known DLLs only at load time"
exit $status
