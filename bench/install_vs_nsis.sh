#!/bin/bash
# The whole silent install, ours against an NSIS installer of the same files,
# under Wine in one run: bash bench/install_vs_nsis.sh
#
# Both installers carry the benchmarks' client files (bench/client_files.sh,
# about 14.3 MB of real shared libraries) plus the demo zandor.exe as the
# client to start: 15.0 MB in all. Ours is a copy of build/win64/zandor_setup.exe in setup
# mode 2 with that package; the NSIS one (amd64-unicode stub, zlib) does the
# same steps: the files, three links, the registry values, starting the
# client and config.ini. Runs are interleaved, the order turning each round,
# with one Wine server kept running; the installed folders, per-user folders
# and product keys are removed before every run.
#
# Own time = wall time minus the start-up of a trivial GUI program
# (bench/trivial_gui.cpp: one window, made and ended), its median in this run,
# for both (nothing is running to be stopped here, so ours waits no settle
# time). Prints the ratio of the medians, the
# median of the per-round ratios with their spread, the per-round difference,
# the processor time and the peak working set of each installer (peak
# resident set of its process, bench/measure_run.py), and both file sizes;
# then a scale line: time per MB and peak working set of both at packages of
# about 15, 150 and 500 MB (the client files copied 10 and 33 times).
# Asserts nothing. Wall times swing with the load of a shared machine:
# interleaved rounds and per-round ratios cancel most of it, and the load
# average at the start and the end is printed. BENCH_RUNS sets the rounds
# (default 15), BENCH_SCALE_RUNS the rounds at each larger size (default 3;
# 0 leaves the scale line out).
#
# The many-files set is shaped like a real client: BENCH_MANY_FILES files
# (default 16000, bench/many_files.py: seeded, the same every time), most of
# 2-50 KB and twelve of a few MB, in folders 4 to 7 deep, two thirds of them
# already compressed. Its table is the one above for BENCH_MANY_RUNS rounds
# (default 7), with own time per file of both installers. The calls line counts
# the file-system calls of ours per file: a Wine relay trace of the ntdll file
# calls, for two small sets of the same kind (200 and 400 files), the
# difference over the 200 files between them (start-up and the fixed steps
# cancel out). The wizard line times the wizard's install of the many-files
# set from the click on its install button to its finish page
# (bench/wizard_install_time.py) against ours' silent install of the same
# package, wall time less the trivial program's start-up, both with the wait,
# for BENCH_WIZARD_RUNS interleaved rounds (default 3).
#
# The many-files set and the gigabytes set (BENCH_GB_FILES incompressible
# files of 1 GiB, default 3, kept in build/bench-install/gigabytes between
# runs; BENCH_GB_RUNS rounds, default 3) also print the platform's floor
# (bench/floor_write.cpp: each folder made once, each file one open, one
# write, one close, from memory) against ours' own time and its wall time.
#
# Sets to run are the arguments (none: all, in this order): client (the
# client files and the scale line), many, calls, wizard, gigabytes. Only the many-files
# set and 3 rounds: BENCH_MANY_RUNS=3 bash bench/install_vs_nsis.sh many
#
# The Wine side runs in a Wine machine of its own (scripts/wine-machine), with
# a private network, so the installer's usage report reaches a local sink of
# this run and never a report server of the host; it refuses to run outside
# one.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
runs="${BENCH_RUNS:-15}"
scale_runs="${BENCH_SCALE_RUNS:-3}"
scale_copies=(10 33)
many_files="${BENCH_MANY_FILES:-16000}"
many_runs="${BENCH_MANY_RUNS:-7}"
wizard_runs="${BENCH_WIZARD_RUNS:-3}"
gb_files="${BENCH_GB_FILES:-3}"
gb_runs="${BENCH_GB_RUNS:-3}"
calls_sets=(200 400)
work="$root/build/bench-install"
scale_work="$root/build/bench-scale"
many_work="$root/build/bench-many"
all_sets="client many calls wizard gigabytes"
measure_only=""
if [[ "${1:-}" == --measure ]]; then
  measure_only=1
  shift
fi
sets="${*:-$all_sets}"
for set in $sets; do
  [[ " $all_sets " == *" $set "* ]] || { echo "unknown set $set (sets: $all_sets)" >&2; exit 2; }
done
has_set() { [[ " $sets " == *" $1 "* ]]; }
export WINEPREFIX="$root/build/bench-wineprefix"
# Wine's menu builder, a process of its own that Windows does not have, is off
# for both installers (scripts/wine-env.sh).
source scripts/wine-env.sh
ours_dir="Program Files\\zandor"
nsis_dir="Program Files\\zandor_nsis"

# Making the installers of each set: prepare (bench/install_prepare.sh).
source bench/install_prepare.sh

sink_pid=""
keeper_pid=""
cleanup() {
  if [[ -n "${appdata:-}" ]]; then
    reset_machine
    wine reg delete 'HKLM\SOFTWARE\zandor_nsis' /f >/dev/null 2>&1 </dev/null || true
    wine reg delete 'HKCR\zdtd_nsis' /f >/dev/null 2>&1 </dev/null || true
  fi
  for pid in "$keeper_pid" "$sink_pid"; do
    [[ -n "$pid" ]] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

start_machine() {
  # The report server of this machine's network: answers every request (404;
  # the installer reads the reply and drops it).
  python3 -m http.server --bind 127.0.0.1 --directory "$work/sink" 15577 >/dev/null 2>&1 &
  sink_pid=$!
  # Windows always has its desktop; Wine starts its desktop process with the
  # first window and ends it after the last, which would make whichever run
  # opens a window first pay for it. A program that keeps a window open (the
  # demo client under another name: the installer stops zandor.exe) holds it.
  cp build/win64/demo/client/zandor.exe "$work/desktop_keeper.exe"
  env -u ZANDOR_DEMO_QUIET wine "$work/desktop_keeper.exe" </dev/null >/dev/null 2>&1 &
  keeper_pid=$!
  for _ in $(seq 100); do
    xdotool search --name "Zandor demo client" >/dev/null 2>&1 && break
    sleep 0.1
  done
  appdata="$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null </dev/null | tr -d '\r')" 2>/dev/null)"
}

# What an install leaves that would change the next one: the installed
# folders, the per-user folders, and our product key (with it, the installer
# finds a current client and starts it instead of installing).
reset_machine() {
  rm -rf "$WINEPREFIX/drive_c/${ours_dir//\\//}" "$WINEPREFIX/drive_c/${nsis_dir//\\//}" \
    "${appdata:?}/zandor" "$appdata/zandor_nsis"
  wine reg delete 'HKLM\SOFTWARE\zandor' /f >/dev/null 2>&1 </dev/null || true
}

# One Wine program run: "WALL CPU PEAK", its wall time in microseconds, the
# processor time (user and system) of the program's own process in seconds
# and its peak working set in KiB. Fails on a non-zero exit or a run that
# hangs (an installer showing a window nobody answers).
run_once() {
  local line code=0
  line=$(python3 bench/measure_run.py 300 wine "$@") || code=$?
  ((code == 0)) || { echo "wine $* exited $code" >&2; exit 1; }
  echo "$line"
}

# Files below an installed folder, and their bytes: "count bytes".
installed() { find "$1" -type f -printf '%s\n' | awk '{ n++; b += $1 } END { print n + 0, b + 0 }'; }

# Our installer carrying package $1, written to $2, with the settings text $3
# (default: setup mode 2). The settings go in first, the package last.
make_ours() {
  local tool=build/win64/e2e-tools/wintool.exe config=${3:-$work/silent.ini}
  cp build/win64/zandor_setup.exe "$2"
  wine "$tool" setres "Z:${2//\//\\}" SETUP_CONFIG "Z:${config//\//\\}" >/dev/null 2>&1 </dev/null
  build/win64/host-tools/mkpayload --attach "$1" "$2" >/dev/null
}

# Interleaved rounds of the given kinds (base, ours, nsis, floor or wizard: the
# wizard copy given in place of the NSIS installer), the order turning each
# round; fills wall, cpu and peak with a value a round for each kind.
rounds() {
  local count=$1 ours=$2 nsis=$3
  shift 3
  local -a kinds=("$@")
  local -a ours_args=("$ours") nsis_args=("$nsis" /S "/D=C:\\$nsis_dir") base_args=(build/win64/bench/trivial_gui.exe)
  wall=() cpu=() peak=()
  for round in $(seq "$count"); do
    for k in $(seq 0 $((${#kinds[@]} - 1))); do
      local kind=${kinds[$(((round + k) % ${#kinds[@]}))]} line
      reset_machine
      case $kind in
        base) line=$(run_once "${base_args[@]}") ;;
        ours) line=$(run_once "${ours_args[@]}") ;;
        nsis) line=$(run_once "${nsis_args[@]}") ;;
        wizard) line=$(wizard_once "$nsis") ;;
        floor) line="$(floor_once "$floor_package") 0 0" ;;
      esac
      read -r w c p <<<"$line"
      wall[$kind]+="$w "
      cpu[$kind]+="$c "
      peak[$kind]+="$p "
    done
  done
}

measure() {
  trap cleanup EXIT
  local load_start
  load_start=$(cut -d' ' -f1-3 /proc/loadavg)
  start_machine
  # The client exits at once instead of opening its window.
  export ZANDOR_DEMO_QUIET=1
  printf '[config]\r\nsetupmode=2\r\nareaid=160\r\n' >"$work/silent.ini"

  ! has_set client || measure_client
  ! has_set many || measure_many
  ! has_set calls || measure_calls
  ! has_set wizard || measure_wizard
  ! has_set gigabytes || measure_gigabytes
  echo "Load average (1, 5, 15 min) at the start: $load_start; at the end: $(cut -d' ' -f1-3 /proc/loadavg)" \
    "($(nproc) processors)"
}

# One untimed run of each installer: warms the caches and checks what got
# installed from the client folder $1.
warm_up() {
  local client=$1 ours=$2 nsis=$3 expected
  expected=$(installed "$client")
  reset_machine
  run_once build/win64/bench/trivial_gui.exe >/dev/null
  run_once "$ours" >/dev/null
  run_once "$nsis" /S "/D=C:\\$nsis_dir" >/dev/null
  echo "files, bytes: packed $expected; installed by ours $(installed "$WINEPREFIX/drive_c/${ours_dir//\\//}")" \
    "(with Install.log), by NSIS $(installed "$WINEPREFIX/drive_c/${nsis_dir//\\//}")"
}

measure_client() {
  local ours="$work/zandor_setup_silent.exe" nsis="$work/zandor_nsis.exe"
  make_ours "$work/package.bin" "$ours"
  warm_up "$work/client" "$ours" "$nsis"
  local expected
  expected=$(installed "$work/client")

  local -A wall cpu peak
  rounds "$runs" "$ours" "$nsis" base ours nsis
  local base_wall="${wall[base]}"
  report "${wall[base]}" "${wall[ours]}" "${wall[nsis]}" "${cpu[base]}" "${cpu[ours]}" "${cpu[nsis]}" \
    "${peak[base]}" "${peak[ours]}" "${peak[nsis]}" \
    "$(stat -c %s "$ours")" "$(stat -c %s "$nsis")" "$(stat -c %s "$work/package.bin")" "${expected#* }" "$runs"
  local -a scale=("$(scale_point "$base_wall" "${expected#* }" "${wall[ours]}" "${wall[nsis]}" "${peak[ours]}" "${peak[nsis]}")")
  if ((scale_runs > 0)); then
    for copies in "${scale_copies[@]}"; do
      local dir="$scale_work/scale$copies" size
      make_ours "$dir/package.bin" "$dir/zandor_setup_silent.exe"
      size=$(installed "$dir/client")
      rounds "$scale_runs" "$dir/zandor_setup_silent.exe" "$dir/zandor_nsis.exe" ours nsis
      scale+=("$(scale_point "$base_wall" "${size#* }" "${wall[ours]}" "${wall[nsis]}" "${peak[ours]}" "${peak[nsis]}")")
      rm -f "$dir/zandor_setup_silent.exe"
    done
  fi
  echo "Scale (medians; own ms per MB installed, peak working set MiB), ours | NSIS:"
  printf '  %s\n' "${scale[@]}"
}

measure_many() {
  local dir="$many_work/files$many_files"
  local ours="$dir/zandor_setup_silent.exe" nsis="$dir/zandor_nsis.exe" expected
  make_ours "$dir/package.bin" "$ours"
  echo
  echo "Many-files set ($many_files files in folders 4 to 7 deep, bench/many_files.py):"
  warm_up "$dir/client" "$ours" "$nsis"
  expected=$(installed "$dir/client")
  local -A wall cpu peak
  floor_package="$dir/package.bin"
  rounds "$many_runs" "$ours" "$nsis" base ours nsis floor
  report "${wall[base]}" "${wall[ours]}" "${wall[nsis]}" "${cpu[base]}" "${cpu[ours]}" "${cpu[nsis]}" \
    "${peak[base]}" "${peak[ours]}" "${peak[nsis]}" \
    "$(stat -c %s "$ours")" "$(stat -c %s "$nsis")" "$(stat -c %s "$dir/package.bin")" "${expected#* }" \
    "$many_runs" "${expected%% *}"
  python3 bench/install_report.py floor "${wall[base]}" "${wall[ours]}" "${wall[floor]}"
  rm -f "$ours"
}

# One run of the platform's floor for the files of package $1
# (bench/floor_write.cpp: each folder made once, each file one open, one
# write, one close, from memory): prints its writing time in ms. A round of
# its own among the installers' (rounds' kind floor), so the load of a
# shared machine weighs on both alike.
floor_once() {
  local package=$1 line out="$work/floor"
  rm -rf "$out"
  line=$(wine build/win64/bench/floor_write.exe "Z:${package//\//\\}" "Z:${out//\//\\}" </dev/null 2>/dev/null |
    tr -d '\r')
  [[ "$line" == "floor ms="* ]] || { echo "floor_write failed: $line" >&2; exit 1; }
  rm -rf "$out"
  sed -n 's/^floor ms=\([0-9.]*\).*/\1/p' <<<"$line"
}

# A package of a few incompressible files of a gigabyte each: ours' silent
# install against the trivial program and the platform's floor.
measure_gigabytes() {
  local dir="$work/gigabytes" ours="$work/gigabytes/zandor_setup_silent.exe"
  make_ours "$dir/package.bin" "$ours"
  echo
  echo "Gigabyte files ($gb_files incompressible files of 1 GiB):"
  reset_machine
  run_once "$ours" >/dev/null
  local -A wall cpu peak
  floor_package="$dir/package.bin"
  rounds "$gb_runs" "$ours" "" base ours floor
  python3 bench/install_report.py floor "${wall[base]}" "${wall[ours]}" "${wall[floor]}"
  rm -f "$ours"
}

# File-system calls of ours per file: a silent install of each small set
# under a Wine relay trace, the calls into ntdll that reach files (the Nt*File
# calls and NtClose) and the Win32 file calls behind them counted, and the
# difference between the two sets divided by the files between them. Relay
# tracing is slow; these runs are not timed.
measure_calls() {
  local count small=${calls_sets[0]} large=${calls_sets[1]}
  for count in "${calls_sets[@]}"; do
    local dir="$many_work/files$count"
    make_ours "$dir/package.bin" "$dir/zandor_setup_silent.exe"
    reset_machine
    WINEDEBUG=+relay wine "$dir/zandor_setup_silent.exe" </dev/null >/dev/null 2>"$dir/relay.txt" ||
      { echo "the traced install of $count files failed" >&2; exit 1; }
    # Name counts of the calls made: "COUNT DLL.NAME" lines.
    grep -o 'Call [A-Za-z0-9_]*\.[A-Za-z0-9_]*' "$dir/relay.txt" | cut -c6- | LC_ALL=C sort | uniq -c >"$dir/calls.txt"
    rm -f "$dir/relay.txt" "$dir/zandor_setup_silent.exe"
  done
  echo
  echo "File-system calls of ours per file (Wine relay trace; the calls of $large files less those of $small," \
    "over the $((large - small)) files between them):"
  awk -v files=$((large - small)) '
    # The calls that reach files: into ntdll, and the Win32 calls a program
    # makes (not the time conversions, which reach nothing).
    function kind(name) {
      if (name ~ /^ntdll\.Nt([A-Za-z]*File|Close)$/) return "nt"
      if (name ~ /(FileTimeTo|ToFileTime|ModuleFileName)/) return ""
      if (name ~ /^(KERNEL32|kernelbase)\.([A-Za-z]*File[A-Za-z]*|CloseHandle|[A-Za-z]*Directory[A-Za-z]*)$/) return "win32"
      return ""
    }
    # "NAME PER_FILE, ..." of one kind, the most made first.
    function line(k,    names, m, name, i, j, t, out) {
      m = 0
      for (name in n) if (kinds[name] == k && n[name] != 0) names[++m] = name
      for (i = 2; i <= m; i++) for (j = i; j > 1 && n[names[j - 1]] < n[names[j]]; j--) {
        t = names[j]; names[j] = names[j - 1]; names[j - 1] = t
      }
      for (i = 1; i <= m; i++) out = out sprintf("%s%s %.2f", i > 1 ? ", " : "", substr(names[i], index(names[i], ".") + 1),
                                                 n[names[i]] / files)
      return out
    }
    FNR == 1 { set++ }
    { k = kind($2); if (k == "") next; n[$2] += set == 1 ? -$1 : $1; kinds[$2] = k; total[k] += set == 1 ? -$1 : $1 }
    END {
      printf "  ntdll: %.2f per file (%s)\n", total["nt"] / files, line("nt")
      printf "  Win32: %.2f per file (%s)\n", total["win32"] / files, line("win32")
    }' "$many_work/files$small/calls.txt" "$many_work/files$large/calls.txt"
}

# The wizard's install of the many-files set against the silent one: rounds
# of the trivial program, the silent install and the wizard's, interleaved.
measure_wizard() {
  local dir="$many_work/files$many_files"
  local ours="$dir/zandor_setup_silent.exe" wizard="$dir/zandor_setup_wizard.exe"
  make_ours "$dir/package.bin" "$ours"
  printf '[config]\r\nsetupmode=1\r\nareaid=160\r\n' >"$work/wizard.ini"
  make_ours "$dir/package.bin" "$wizard" "$work/wizard.ini"
  reset_machine
  wizard_once "$wizard" >/dev/null
  local -A wall cpu peak
  rounds "$wizard_runs" "$ours" "$wizard" base ours wizard
  python3 bench/install_report.py wizard "${wall[base]}" "${wall[ours]}" "${wall[wizard]}" "$wizard_runs"
  rm -f "$ours" "$wizard"
}

# One interactive install by the wizard copy $1: "CLICK_TO_FINISH_US 0 0".
wizard_once() {
  local us
  us=$(ZANDOR_BUILD_DIR="$root/build/win64" ZANDOR_SOURCE_DIR="$root" ZANDOR_DEMO_DIR="$root/build/win64/demo/client" \
    python3 bench/wizard_install_time.py "$1" 600) || { echo "the wizard's install failed" >&2; exit 1; }
  echo "$us 0 0"
}

# One size of the scale line: "SIZE MB: ours X ms/MB, Y MiB | NSIS X ms/MB, Y MiB".
scale_point() { python3 bench/install_report.py scale "$@"; }

# The table, from the per-round wall times (microseconds) and processor times
# (seconds).
report() { python3 bench/install_report.py table "$@"; }

if [[ -n "$measure_only" ]]; then
  # Only in a private network: the installers' reports must reach this run's
  # sink, never a report server of the host.
  [[ -n "${ZANDOR_PRIVATE_NET:-}" && "$ZANDOR_PRIVATE_NET" == "$(readlink /proc/self/ns/net)" ]] || {
    echo "install_vs_nsis: --measure runs only in a Wine machine (scripts/wine-machine)" >&2
    exit 2
  }
  measure
  exit
fi
prepare
# The measuring in a Wine machine of its own (scripts/wine-machine: display,
# Wine server, private network), in the benchmark's prefix.
# shellcheck disable=SC2086 # the set names, one word each
exec scripts/wine-machine --own-prefix bash "$0" --measure $sets
