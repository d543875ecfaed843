# Sourced: a display and a Wine server of the caller's own, for $WINEPREFIX,
# kept running from wine_machine_start until wine_machine_stop, which ends
# them by their process ids.
#   wine_machine_start FIRST LAST   Xvfb on a free display number in
#                                   FIRST..LAST (from a random one), then the
#                                   Wine server and Wine's services
#   wine_machine_display FIRST LAST the display alone
#   wine_machine_stop               the server with its programs, then Xvfb
wine_machine_xvfb_pid=""
wine_machine_server_pid=""

wine_machine_start() {
  wine_machine_display "$1" "$2" || return 1
  wine_machine_server
}

wine_machine_display() {
  local first=$1 last=$2
  local span=$((last - first + 1))
  local number=$((first + RANDOM % span)) tries=0
  while :; do
    while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do
      number=$((first + (number - first + 1) % span))
      tries=$((tries + 1))
      ((tries < span)) || { echo "no free display in $first-$last" >&2; return 1; }
    done
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    wine_machine_xvfb_pid=$!
    # Up once its socket answers while our Xvfb still runs: a display taken
    # by someone else at the same moment makes ours end, and the next
    # number is tried.
    local waited=0
    while kill -0 "$wine_machine_xvfb_pid" 2>/dev/null &&
      ! xdpyinfo -display ":$number" >/dev/null 2>&1; do
      ((waited++ < 600)) || { echo "Xvfb :$number did not answer within 60 s" >&2; return 1; }
      sleep 0.1
    done
    if kill -0 "$wine_machine_xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$number"
      return 0
    fi
    wait "$wine_machine_xvfb_pid" 2>/dev/null || true
    number=$((first + (number - first + 1) % span))
    tries=$((tries + 1))
    ((tries < span)) || { echo "no free display in $first-$last" >&2; return 1; }
  done
}

wine_machine_server() {
  wineserver -p -f >/dev/null 2>&1 &
  wine_machine_server_pid=$!
  # Up once its socket is there, in the server folder it works in (where
  # that folder lies differs between Wine builds). A server that ends at
  # once found another one running.
  local waited=0
  while [[ ! -S /proc/$wine_machine_server_pid/cwd/socket ]]; do
    kill -0 "$wine_machine_server_pid" 2>/dev/null || { echo "the Wine server did not start" >&2; return 1; }
    ((waited++ < 600)) || { echo "the Wine server made no socket within 60 s" >&2; return 1; }
    sleep 0.1
  done
  kill -0 "$wine_machine_server_pid" 2>/dev/null || { echo "the Wine server did not start" >&2; return 1; }
  # Wine's own services start with the first program; start them here, detached
  # from any pipe, so no caller waits on a service that holds its output.
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

wine_machine_stop() {
  if [[ -n "$wine_machine_server_pid" ]]; then
    # The server ends its programs (Wine's services too), then itself.
    wineserver -k >/dev/null 2>&1 || true
    kill "$wine_machine_server_pid" 2>/dev/null || true
    wait "$wine_machine_server_pid" 2>/dev/null || true
    wine_machine_server_pid=""
  fi
  if [[ -n "$wine_machine_xvfb_pid" ]]; then
    kill "$wine_machine_xvfb_pid" 2>/dev/null || true
    wait "$wine_machine_xvfb_pid" 2>/dev/null || true
    wine_machine_xvfb_pid=""
  fi
}
