# Sourced: the pieces of one Wine session, shared by every script that runs
# Wine (scripts/wine-machine and scripts/machine32.sh, which make the test
# machines, the demo, the benchmarks):
#   wine_session_display [WxH]     an Xvfb of its own, on a /tmp/.X11-unix
#                                  of its own (a tmpfs; needs a mount
#                                  namespace of the caller's own) and in the
#                                  caller's network namespace, whose abstract
#                                  sockets are its own too: no other display
#                                  is seen or touched, and Xvfb takes the
#                                  first free number itself (-displayfd);
#                                  DISPLAY (and ZANDOR_DISPLAY_PID, the
#                                  server's process id) set once it answers
#   wine_session_prefix TEMPLATE DIR
#                                  WINEPREFIX=DIR/prefix: TEMPLATE seen through
#                                  an overlay whose writes go to DIR (needs a
#                                  mount namespace of the caller's own)
#   wine_session_server [RUNNER...]
#                                  the Wine server of $WINEPREFIX, up once its
#                                  socket is there, and Wine's services started;
#                                  RUNNER (a command, not a function: its process
#                                  must become the server) runs Wine's programs elsewhere (the
#                                  i686 machine's chroot)
#   wine_session_stop              all of the above taken down, by process id
# The environment is scripts/wine-env.sh's.
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

wine_session_xvfb_pid=""
wine_session_server_pid=""
wine_session_runner=()
wine_session_mounts=()

# How long a session waits for its display and its server: generous, since
# many emulated sessions may start at once on a loaded machine.
wine_session_wait_s="${ZANDOR_SESSION_WAIT_S:-180}"

wine_session_display() {
  local screen="${1:-1280x1024}" number_file waited tries=0
  mkdir -p /tmp/.X11-unix
  mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
  wine_session_mounts+=(/tmp/.X11-unix)
  number_file="$(mktemp)"
  while :; do
    : >"$number_file"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    wine_session_xvfb_pid=$!
    # Xvfb writes the number it took, in one write, once it accepts
    # connections. One that ends before met another taking the same number
    # at the same moment (its lock file half made): the next try takes
    # another.
    waited=0
    while [[ ! -s "$number_file" ]] && kill -0 "$wine_session_xvfb_pid" 2>/dev/null; do
      ((waited++ < wine_session_wait_s * 20)) ||
        { echo "Xvfb took no display within ${wine_session_wait_s} s" >&2; rm -f "$number_file"; return 1; }
      sleep 0.05
    done
    [[ -s "$number_file" ]] && break
    wait "$wine_session_xvfb_pid" 2>/dev/null || true
    wine_session_xvfb_pid=""
    ((++tries < 20)) || { echo "Xvfb did not start in 20 tries" >&2; rm -f "$number_file"; return 1; }
    sleep "0.$((RANDOM % 5))"
  done
  export DISPLAY=":$(tr -d '\n' <"$number_file")"
  # Its number is in no argument: whoever measures the X server finds it here.
  export ZANDOR_DISPLAY_PID="$wine_session_xvfb_pid"
  rm -f "$number_file"
}

wine_session_prefix() {
  local template="$1" dir="$2"
  [[ -d "$template" ]] || { echo "no Wine prefix template at $template" >&2; return 1; }
  mkdir -p "$dir/upper" "$dir/work" "$dir/prefix"
  mount -t overlay overlay -o "lowerdir=$template,upperdir=$dir/upper,workdir=$dir/work" "$dir/prefix"
  wine_session_mounts+=("$dir/prefix")
  export WINEPREFIX="$dir/prefix"
}

wine_session_server() {
  wine_session_runner=("$@")
  "${wine_session_runner[@]}" wineserver -p -f </dev/null >/dev/null 2>&1 &
  wine_session_server_pid=$!
  # Up once its socket is there, in the server folder it works in (where
  # that folder lies differs between Wine builds). A server that ends at
  # once found another one running for this prefix.
  local waited=0
  while [[ ! -S /proc/$wine_session_server_pid/cwd/socket ]]; do
    kill -0 "$wine_session_server_pid" 2>/dev/null || { echo "the Wine server did not start" >&2; return 1; }
    ((waited++ < wine_session_wait_s * 20)) ||
      { echo "the Wine server made no socket within ${wine_session_wait_s} s" >&2; return 1; }
    sleep 0.05
  done
  # Wine's own services start with the first program; start them here, detached
  # from any pipe, so no caller waits on a service that holds its output.
  "${wine_session_runner[@]}" wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

wine_session_stop() {
  if [[ -n "$wine_session_server_pid" ]]; then
    # The server ends its programs (Wine's services too), then itself.
    "${wine_session_runner[@]}" wineserver -k >/dev/null 2>&1 || true
    kill "$wine_session_server_pid" 2>/dev/null || true
    wait "$wine_session_server_pid" 2>/dev/null || true
    wine_session_server_pid=""
  fi
  if [[ -n "$wine_session_xvfb_pid" ]]; then
    kill "$wine_session_xvfb_pid" 2>/dev/null || true
    wait "$wine_session_xvfb_pid" 2>/dev/null || true
    wine_session_xvfb_pid=""
  fi
  local i
  for ((i = ${#wine_session_mounts[@]} - 1; i >= 0; i--)); do
    umount "${wine_session_mounts[i]}" 2>/dev/null || umount -l "${wine_session_mounts[i]}" || true
  done
  wine_session_mounts=()
}
