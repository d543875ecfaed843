#!/bin/bash
# An upgrade of the many-files set with 5 % of its files changed, ours
# against NSIS, under Wine: bash bench/upgrade_5pct.sh [OTHER_SETUP_EXE]
#
# Takes the set bench/install_vs_nsis.sh made (build/bench-many/files16000,
# BENCH_UPGRADE_SET names another) and makes a newer copy of it in which
# every 20th file has one byte changed in its middle (same size, same time
# otherwise). Per round, interleaved, the order turning: ours installs the
# older package, its product key is removed (so the silent run installs
# again instead of starting the client it finds) and the newer package is
# installed over the same folder, timed; ours installs the newer package
# fresh, timed; NSIS installs its older installer, then its newer one over
# it (/S, same folder), timed; NSIS's newer one fresh, timed. Wall times of
# the whole program, nothing subtracted. With OTHER_SETUP_EXE (an installer
# of another build, say the one before a change) its two rounds run too.
# BENCH_RUNS sets the rounds (default 3). Asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
runs="${BENCH_RUNS:-3}"
set_dir="${BENCH_UPGRADE_SET:-$root/build/bench-many/files16000}"
other="${1:-}"
work="$root/build/bench-upgrade"
[[ -f "$set_dir/package.bin" && -f "$set_dir/zandor_nsis.nsi" ]] || {
  echo "no many-files set in $set_dir: run bash bench/install_vs_nsis.sh many first" >&2
  exit 2
}
export WINEPREFIX="$root/build/bench-wineprefix"
source scripts/wine-env.sh
cmake --build build/win64 -j2 --target zandor_setup wintool >/dev/null

mkdir -p "$work/sink"
stamp="$(cat "$set_dir/files.done" 2>/dev/null || echo none) $(md5sum <"$set_dir/package.bin" | cut -c1-32)"
if [[ ! -f "$work/done" || "$(cat "$work/done")" != "$stamp" ]]; then
  rm -rf "$work/client"
  cp -r "$set_dir/client" "$work/client"
  python3 - "$work/client" <<'PY'
import os, sys
files = sorted(os.path.join(d, n) for d, _, ns in os.walk(sys.argv[1]) for n in ns if n != "zandor.exe")
changed = 0
for i, path in enumerate(files):
    if i % 20 or os.path.getsize(path) == 0:
        continue
    st = os.stat(path)
    with open(path, "r+b") as f:
        f.seek(st.st_size // 2)
        b = f.read(1)
        f.seek(st.st_size // 2)
        f.write(bytes([b[0] ^ 0xFF]))
    os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))
    changed += 1
print(f"newer set: {changed} of {len(files) + 1} files changed")
PY
  build/win64/host-tools/mkpayload -o "$work/package_new.bin" "$work/client" >/dev/null
  sed -e "s|$set_dir/client|$work/client|g" -e "s|OutFile .*|OutFile \"$work/nsis_new.exe\"|" \
    "$set_dir/zandor_nsis.nsi" >"$work/nsis_new.nsi"
  makensis -V1 "$work/nsis_new.nsi"
  echo "$stamp" >"$work/done"
fi
bash scripts/wine-prefix.sh --reuse >/dev/null
# The measuring in a Wine machine of its own (scripts/wine-machine: display,
# Wine server, private network), in the benchmark's prefix: the installers'
# reports reach only this run's sink.
if [[ -z "${ZANDOR_PRIVATE_NET:-}" || "$ZANDOR_PRIVATE_NET" != "$(readlink /proc/self/ns/net)" ]]; then
  exec scripts/wine-machine --own-prefix bash "$0" "$@"
fi

sink_pid=""
cleanup() {
  [[ -z "$sink_pid" ]] || { kill "$sink_pid" 2>/dev/null; wait "$sink_pid" 2>/dev/null; } || true
}
trap cleanup EXIT
python3 -m http.server --bind 127.0.0.1 --directory "$work/sink" 15577 >/dev/null 2>&1 &
sink_pid=$!
appdata="$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null </dev/null | tr -d '\r')" 2>/dev/null)"
printf '[config]\r\nsetupmode=2\r\nareaid=160\r\n' >"$work/silent.ini"

make_ours() {  # make_ours SETUP_EXE PACKAGE OUT
  cp "$1" "$3"
  wine build/win64/e2e-tools/wintool.exe setres "Z:${3//\//\\}" SETUP_CONFIG "Z:${work//\//\\}\\silent.ini" \
    >/dev/null 2>&1 </dev/null
  build/win64/host-tools/mkpayload --attach "$2" "$3" >/dev/null
}
make_ours build/win64/zandor_setup.exe "$set_dir/package.bin" "$work/ours_old.exe"
make_ours build/win64/zandor_setup.exe "$work/package_new.bin" "$work/ours_new.exe"
kinds=(ours nsis)
if [[ -n "$other" ]]; then
  make_ours "$other" "$set_dir/package.bin" "$work/other_old.exe"
  make_ours "$other" "$work/package_new.bin" "$work/other_new.exe"
  kinds+=(other)
fi

reset() {
  rm -rf "$WINEPREFIX/drive_c/Program Files/zandor" "$WINEPREFIX/drive_c/Program Files/zandor_nsis" \
    "${appdata:?}/zandor" "$appdata/zandor_nsis"
  wine reg delete 'HKLM\SOFTWARE\zandor' /f >/dev/null 2>&1 </dev/null || true
}
wall_ms() {  # wall_ms PROGRAM ARGS...: the run's wall time in ms
  local line
  line=$(python3 bench/measure_run.py 600 wine "$@") || { echo "wine $* failed" >&2; exit 1; }
  echo $(((${line%% *} + 500) / 1000))
}
declare -A up fresh
one_round() {  # one_round KIND
  local old new args=()
  case $1 in
    ours) old="$work/ours_old.exe" new="$work/ours_new.exe" ;;
    other) old="$work/other_old.exe" new="$work/other_new.exe" ;;
    nsis) old="$set_dir/zandor_nsis.exe" new="$work/nsis_new.exe" args=(/S) ;;
  esac
  reset
  wall_ms "$old" "${args[@]}" >/dev/null
  wine reg delete 'HKLM\SOFTWARE\zandor' /f >/dev/null 2>&1 </dev/null || true
  up[$1]+="$(wall_ms "$new" "${args[@]}") "
  reset
  fresh[$1]+="$(wall_ms "$new" "${args[@]}") "
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) processors)"
for round in $(seq "$runs"); do
  n=${#kinds[@]}
  for i in $(seq 0 $((n - 1))); do one_round "${kinds[$(((i + round) % n))]}"; done
done
reset
echo "Upgrade of the many-files set, 5 % of the files changed ($runs rounds, interleaved; wall ms, medians)"
for kind in "${kinds[@]}"; do
  u=$(echo "${up[$kind]}" | median)
  f=$(echo "${fresh[$kind]}" | median)
  printf '  %-5s upgrade %6d (rounds: %s)  fresh %6d (rounds: %s)  upgrade / fresh %.2f\n' \
    "$kind" "$u" "${up[$kind]% }" "$f" "${fresh[$kind]% }" "$(echo "$u $f" | awk '{ print $1 / $2 }')"
done
ou=$(echo "${up[ours]}" | median)
of=$(echo "${fresh[ours]}" | median)
nu=$(echo "${up[nsis]}" | median)
printf '  ours upgrade / ours fresh %.2f; ours upgrade / NSIS upgrade %.2f\n' \
  "$(echo "$ou $of" | awk '{ print $1 / $2 }')" "$(echo "$ou $nu" | awk '{ print $1 / $2 }')"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
