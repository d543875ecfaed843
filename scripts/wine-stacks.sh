# Sourced: where the Wine programs of this machine stand, for a run that hangs.
#   wine_stacks WINE...        prints to stderr the process list and the
#                              thread stacks of every Wine program of the
#                              machine but Wine's own services; WINE is the
#                              command that runs a Wine program here (wine,
#                              or the i686 machine's machine32-exec wine)
#   wine_watched WINE... -- PROGRAM ARGS...
#                              runs the program under Wine to its end, its
#                              exit code passed through; with
#                              ZANDOR_WATCHDOG_S set (CTest sets it a little
#                              below a test's time limit, tests/CMakeLists.txt)
#                              a program that outlasts that many seconds has
#                              its stacks (and everyone else's) printed, then
#                              is ended: exit 124
# The stacks come from winedbg, which attaches to each process in turn and
# lets it go again; bounded, since it runs on a machine that is in trouble.

wine_stacks() {
  local bound=$((${ZANDOR_SESSION_WAIT_S:-180} / 2))
  echo "== the Wine programs of this machine" >&2
  timeout "$bound" "$@" winedbg --command "info process" </dev/null 2>&1 | grep -v "winedbg.exe" >&2 || true
  echo "== their threads (Wine's services left out)" >&2
  # One block a thread, each beginning "Backtracing for thread T in process
  # P (PATH):".
  timeout "$bound" "$@" winedbg --command "bt all" </dev/null 2>&1 |
    awk '/^Backtracing for thread/ {
           skip = ($0 ~ /\\(services|svchost|plugplay|winedevice|rpcss|winedbg)\.exe\):/)
         }
         !skip' >&2 || true
  echo "== end of the threads" >&2
}

wine_watched() {
  local wine=()
  while (($#)) && [[ "$1" != -- ]]; do
    wine+=("$1")
    shift
  done
  shift
  local seconds="${ZANDOR_WATCHDOG_S:-}"
  # The programs this one starts are not watched again.
  unset ZANDOR_WATCHDOG_S
  [[ -n "$seconds" ]] || exec "${wine[@]}" "$@"
  # Its input stays the caller's (a command put in the background would
  # read from /dev/null otherwise).
  "${wine[@]}" "$@" 0<&0 &
  local program=$!
  # Its output goes nowhere: a sleep left behind must hold no pipe of the
  # caller's open.
  sleep "$seconds" </dev/null >/dev/null 2>&1 &
  local timer=$!
  local status=0
  wait -n "$program" "$timer" || true
  if kill -0 "$program" 2>/dev/null; then
    echo "wine_watched: $1 still runs after $seconds s; where it stands:" >&2
    wine_stacks "${wine[@]}"
    kill -KILL "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    return 124
  fi
  kill "$timer" 2>/dev/null || true
  wait "$timer" 2>/dev/null || true
  wait "$program" || status=$?
  return "$status"
}
