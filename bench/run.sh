#!/bin/bash
# The benchmarks, with one command: bash bench/run.sh
#  1. MD5: our digest against md5sum on the same 64 MiB file (native).
#  2. Extraction under Wine: a package of about 14.3 MB of real shared
#     libraries of this machine, unpacked headless by ExtractPayload, against
#     a lower bound measured in the same run, and against unpacking through
#     one U-byte buffer; the package verified alone, and verified then
#     unpacked. Wall time (best and median of the runs) and peak working set.
#     BENCH_RUNS sets the number of runs (default 7). EXTRACT_BENCH_BASELINE
#     names an extract_bench.exe of another build, whose "extract" mode is
#     run in turn with the others as "baseline" (before/after a change).
# Prints figures; asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
runs="${BENCH_RUNS:-7}"

bash scripts/deps.sh
cmake --preset native >/dev/null
cmake --build build/native -j2 --target mkpayload md5_bench
cmake --preset win64 >/dev/null
cmake --build build/win64 -j2 --target extract_bench
# The rest in a Wine machine of its own (scripts/wine-machine: display, Wine
# server, private network), in the benchmarks' prefix.
if [[ -z "${ZANDOR_MACHINE_DIR:-}" ]]; then
  export WINEPREFIX="$root/build/bench-wineprefix"
  exec scripts/wine-machine --own-prefix bash "$0" "$@"
fi

work="$root/build/bench"
rm -rf "$work"
mkdir -p "$work"

now_ns() { date +%s%N; }
# Best wall time in ms of a command over $runs runs.
best_ms() {
  local best=""
  for _ in $(seq "$runs"); do
    local t0 t1 ms
    t0=$(now_ns)
    "$@" >/dev/null
    t1=$(now_ns)
    ms=$(((t1 - t0) / 1000))
    [[ -z "$best" || $ms -lt $best ]] && best=$ms
  done
  awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

echo "== MD5 of 64 MiB (native, file in the page cache, best of $runs)"
head -c $((64 << 20)) /dev/urandom >"$work/64mib"
ours_digest=$(build/native/bench/md5_bench "$work/64mib" | cut -c1-32)
sum_digest=$(md5sum "$work/64mib" | cut -c1-32)
[[ "$ours_digest" == "$sum_digest" ]] || { echo "digests differ: $ours_digest $sum_digest" >&2; exit 1; }
ours=$(best_ms build/native/bench/md5_bench "$work/64mib")
theirs=$(best_ms md5sum "$work/64mib")
awk -v o="$ours" -v t="$theirs" 'BEGIN {
  printf "md5_bench %.1f ms (%.0f MB/s), md5sum %.1f ms (%.0f MB/s): %.2f x md5sum'"'"'s time\n",
         o, 67.108864 / o * 1000, t, 67.108864 / t * 1000, o / t }'

echo "== Package of real shared libraries"
client="$work/client"
bash bench/client_files.sh "$client"
build/native/mkpayload -o "$work/package.bin" "$client" >/dev/null
build/native/mkpayload --check "$work/package.bin" | head -1

echo "== Extraction under Wine (headless, $runs runs of each; peak working set of the process)"
bench_exe="$(winepath -w build/win64/bench/extract_bench.exe 2>/dev/null)"
baseline_exe=""
[[ -n "${EXTRACT_BENCH_BASELINE:-}" ]] && baseline_exe="$(winepath -w "$EXTRACT_BENCH_BASELINE" 2>/dev/null)"
package_win="$(winepath -w "$work/package.bin" 2>/dev/null)"
out="$work/out"
declare -A times cpu peak base
modes=(lower extract buffer verify checked)
[[ -n "$baseline_exe" ]] && modes+=(baseline)
for run in $(seq "$runs"); do
  # The order turns each run, so no mode always follows the same one.
  for k in "${!modes[@]}"; do
    mode=${modes[$(((run + k) % ${#modes[@]}))]}
    exe="$bench_exe"
    arg="$mode"
    [[ "$mode" == baseline ]] && { exe="$baseline_exe"; arg=extract; }
    rm -rf "$out"
    mkdir -p "$out"
    line=$(wine "$exe" "$arg" "$package_win" "$(winepath -w "$out" 2>/dev/null)" </dev/null 2>/dev/null | tr -d '\r')
    ms=$(sed -n 's/.* ms=\([0-9.]*\).*/\1/p' <<<"$line")
    [[ -n "$ms" ]] || { echo "extract_bench $mode failed: $line" >&2; exit 1; }
    times[$mode]+="$ms "
    cpu[$mode]+="$(sed -n 's/.* cpu_ms=\([0-9.]*\).*/\1/p' <<<"$line") "
    peak[$mode]=$(sed -n 's/.* peak_mb=\([0-9.]*\).*/\1/p' <<<"$line")
    base[$mode]=$(sed -n 's/.* base_mb=\([0-9.]*\).*/\1/p' <<<"$line")
  done
done
# shellcheck disable=SC2086 # the values, one word each
best() { python3 bench/stats.py best $1; }
# shellcheck disable=SC2086
median() { python3 bench/stats.py median $1; }
inflated=$(build/native/mkpayload --check "$work/package.bin" | head -1 | sed -n 's/.* \([0-9]*\) bytes inflated.*/\1/p')
lower_best=$(best "${times[lower]}")
lower_median=$(median "${times[lower]}")
for mode in "${modes[@]}"; do
  awk -v m="$mode" -v b="$(best "${times[$mode]}")" -v md="$(median "${times[$mode]}")" -v lb="$lower_best" \
      -v lm="$lower_median" -v c="$(median "${cpu[$mode]}")" -v lc="$(median "${cpu[lower]}")" \
      -v p="${peak[$mode]}" -v w="${base[$mode]}" -v u="$inflated" 'BEGIN {
    printf "%-8s best %6.1f ms (%.2f x lower)  median %6.1f ms (%.2f x lower)  median processor %6.1f ms (%.2f x lower)  peak working set %5.1f MB (%.1f before; U + 16 MiB = %.1f)\n",
           m, b, b / lb, md, md / lm, c, c / lc, p, w, u / 1048576 + 16 }'
done
