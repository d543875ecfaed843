#!/bin/bash
# The silent uninstall, ours against NSIS's uninstaller (RMDir /r) of the
# same files, under Wine: bash bench/uninstall_vs_nsis.sh
#
# The files are the many-files set (bench/many_files.py: BENCH_MANY_FILES
# files, default 16000, twelve of a few MB, in folders 4 to 7 deep), put in
# place before every run as an install leaves them: ours in C:\zdbench\zandor
# with its Install.log, its ZdUninst.exe and the product key's path and
# final path; NSIS's in C:\zdbench\zandor_nsis
# with its uninstaller, which runs in place (_?=, as NSIS does after copying
# itself to the temporary folder) and removes the folder whole with RMDir /r
# and its registry key. Each run is `ZdUninst.exe /S` against
# `uninst.exe /S _?=...`, wall time of the Wine program, interleaved rounds,
# the order turning each round, one Wine server kept running. Prints the
# median of both, the ratio of the medians and the median of the per-round
# ratios. Asserts nothing. BENCH_RUNS sets the rounds (default 7);
# BENCH_UNINSTALLER another ZdUninst.exe to measure (an earlier build's).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
runs="${BENCH_RUNS:-7}"
count="${BENCH_MANY_FILES:-16000}"
work="$root/build/bench-uninstall"
export WINEPREFIX="$root/build/bench-wineprefix"
source scripts/wine-env.sh
# Folders without a space: NSIS takes _?= only unquoted, at the end of its
# command line, and Wine quotes an argument with a space.
ours_dir="$WINEPREFIX/drive_c/zdbench/zandor"
nsis_dir="$WINEPREFIX/drive_c/zdbench/zandor_nsis"

cmake --preset win64 >/dev/null
cmake --build build/win64 -j2 --target zduninst
uninstaller="${BENCH_UNINSTALLER:-build/win64/ZdUninst.exe}"

mkdir -p "$work"
stamp="$(md5sum <bench/many_files.py | cut -c1-32) $count"
if [[ ! -f "$work/files.done" || "$(cat "$work/files.done")" != "$stamp" ]]; then
  rm -rf "$work/client"
  mkdir -p "$work/client"
  echo "making the many-files set of $count files in $work/client" >&2
  python3 bench/many_files.py "$work/client" "$count" 12
  echo "$stamp" >"$work/files.done"
fi
# Install.log as the install writes it: every file's relative path, CR LF.
(cd "$work/client" && find . -type f -printf '%P\n' | LC_ALL=C sort | sed 's|/|\\|g; s|$|\r|') >"$work/Install.log"
cat >"$work/uninst.nsi" <<NSI
Unicode true
Target amd64-unicode
Name "Zandor"
OutFile "$work/nsis_setup.exe"
InstallDir "\$PROGRAMFILES64\\zandor_nsis"
RequestExecutionLevel admin
Section
  WriteUninstaller "\$EXEDIR\\uninst.exe"
SectionEnd
Section Uninstall
  RMDir /r "\$INSTDIR"
  DeleteRegKey HKLM "Software\\zandor_nsis"
SectionEnd
NSI
makensis -V1 "$work/uninst.nsi"

bash scripts/wine-prefix.sh --reuse >/dev/null
# The measuring in a Wine machine of its own (scripts/wine-machine: display,
# Wine server, private network), in the benchmark's prefix.
if [[ -z "${ZANDOR_PRIVATE_NET:-}" || "$ZANDOR_PRIVATE_NET" != "$(readlink /proc/self/ns/net)" ]]; then
  exec scripts/wine-machine --own-prefix bash "$0" "$@"
fi
# The NSIS installer writes its uninstaller beside itself once.
wine "$work/nsis_setup.exe" /S </dev/null >/dev/null 2>&1
[[ -f "$work/uninst.exe" ]] || { echo "NSIS wrote no uninstaller" >&2; exit 1; }

put_ours() {
  rm -rf "$ours_dir"
  mkdir -p "$ours_dir"
  cp -r "$work/client/." "$ours_dir/"
  cp "$work/Install.log" "$ours_dir/Install.log"
  cp "$uninstaller" "$ours_dir/ZdUninst.exe"
  printf 'ZdUninst.exe\r\n' >>"$ours_dir/Install.log"
  wine reg add 'HKLM\SOFTWARE\zandor' /v path /d 'C:\zdbench\zandor' /f </dev/null >/dev/null 2>&1
  wine reg add 'HKLM\SOFTWARE\zandor' /v FinalPath /d 'C:\zdbench\zandor' /f </dev/null >/dev/null 2>&1
}
put_nsis() {
  rm -rf "$nsis_dir"
  mkdir -p "$nsis_dir"
  cp -r "$work/client/." "$nsis_dir/"
  cp "$work/uninst.exe" "$nsis_dir/uninst.exe"
  wine reg add 'HKLM\SOFTWARE\zandor_nsis' /v path /d 'C:\zdbench\zandor_nsis' /f </dev/null >/dev/null 2>&1
}
# Wall time in ms of one run; the files must be gone afterwards.
run_ours() {
  put_ours
  sync
  local line
  line=$(python3 bench/measure_run.py 300 wine 'C:\zdbench\zandor\ZdUninst.exe' /S) || true
  local left
  left=$(find "$ours_dir" -type f ! -name ZdUninst.exe 2>/dev/null | wc -l)
  ((left == 0)) || { echo "ours left $left files" >&2; exit 1; }
  echo $((${line%% *} / 1000))
}
run_nsis() {
  put_nsis
  sync
  local line
  line=$(python3 bench/measure_run.py 300 wine 'C:\zdbench\zandor_nsis\uninst.exe' /S \
    '_?=C:\zdbench\zandor_nsis') || true
  local left
  left=$(find "$nsis_dir" -type f ! -name uninst.exe 2>/dev/null | wc -l)
  ((left == 0)) || { echo "NSIS left $left files" >&2; exit 1; }
  echo $((${line%% *} / 1000))
}

echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
ours=()
nsis=()
for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then
    ours+=("$(run_ours)")
    nsis+=("$(run_nsis)")
  else
    nsis+=("$(run_nsis)")
    ours+=("$(run_ours)")
  fi
  echo "round $((i + 1)): ours ${ours[-1]} ms, NSIS ${nsis[-1]} ms" >&2
done
rm -rf "$WINEPREFIX/drive_c/zdbench"
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "${ours[*]}" "${nsis[*]}" "$count" <<'PY'
import statistics, sys
ours = [int(x) for x in sys.argv[1].split()]
nsis = [int(x) for x in sys.argv[2].split()]
ratios = [o / n for o, n in zip(ours, nsis)]
print(f"uninstall of {sys.argv[3]} files, median of {len(ours)} interleaved rounds:")
print(f"  ours {statistics.median(ours)} ms, NSIS (RMDir /r) {statistics.median(nsis)} ms")
print(f"  ratio of medians {statistics.median(ours) / statistics.median(nsis):.2f}x, "
      f"median per-round ratio {statistics.median(ratios):.2f}x (range {min(ratios):.2f}-{max(ratios):.2f})")
PY
