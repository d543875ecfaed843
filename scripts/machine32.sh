#!/bin/bash
# The 32-bit test machine: a Debian bookworm i386 chroot with 32-bit Wine,
# whose programs run through qemu's user-mode emulator (this kernel cannot
# execute 32-bit code). The host's own Wine and its
# architectures are left alone.
#
#   machine32.sh setup        make the chroot (first time: needs the network)
#                             and the prefix template it copies for each run
#   machine32.sh run CMD...   run CMD in an i686 machine of its own: qemu
#                             registered for i386 programs (one registration
#                             shared by every machine running), the chroot's
#                             mounts, a copy of the prefix template (an
#                             overlay whose writes go to
#                             build/i686/machines/<id>), an Xvfb display and a
#                             Wine server of its own, its own $TMPDIR, all in
#                             a network namespace of its own with only a
#                             loopback. Everything is taken down when CMD
#                             ends, whatever happens. Many run side by side.
#
# The chroot and its prefix templates are kept outside the checkout, in a
# cache folder named for what the chroot is made from
# ($ZANDOR_CACHE_DIR, default /var/cache/zandor-setup for root, else
# $XDG_CACHE_HOME/zandor-setup): every clone on this machine shares them, and
# build/ stays disposable. Making them holds a lock, so clones setting up at
# once make them once; a run only reads them.
#
# The mounts live in a private mount namespace, so they vanish with it even
# when this script is killed; the binfmt entry (zandor-setup-i386) is, with
# the cache, the only thing outside the build folder. Every machine of every
# checkout holds it while it runs (a shared lock on
# /run/lock/zandor-setup-i386.users); the last one to end removes it. After a
# hard kill it stays registered, harmless, until the next machine ends.
# Inside `run`, scripts/wine32-run runs a Windows program in the machine.
set -euo pipefail
ZANDOR_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ZANDOR_ROOT

binfmt=/proc/sys/fs/binfmt_misc
# One entry for every machine on this host, whatever checkout runs it.
entry="zandor-setup-i386"
binfmt_lock_dir=/run/lock
i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
# What the chroot holds besides minbase; a change here remakes it.
packages=(wine wine32 fonts-wine fonts-wqy-microhei
  libx11-6 libx11-xcb1 libxext6 libxrender1 libxrandr2 libxi6 libxcursor1 libxcomposite1
  libxinerama1 libxfixes3 libxxf86vm1 libfreetype6 libfontconfig1 libgnutls30)
chroot_stamp="bookworm i386 minbase: ${packages[*]}"

if ((EUID == 0)); then
  cache_root="${ZANDOR_CACHE_DIR:-/var/cache/zandor-setup}"
else
  cache_root="${ZANDOR_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/zandor-setup}"
fi
machine_dir="$cache_root/i686-$(printf '%s' "$chroot_stamp" | sha256sum | cut -c1-12)"
chroot_dir="$machine_dir/root"
lock_file="$machine_dir.lock"
# This checkout's own: the prefix each run copies from the template, and the
# temporary folder of the tests (seen at the same path inside the chroot).
run_dir="$ZANDOR_ROOT/build/i686"

log() { echo "machine32: $*" >&2; }

mirror() {
  { cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null || true; } |
    awk '/^URIs:/ && $2 !~ /security/ {print $2; exit}
         /^deb / && $2 !~ /security/ {print $2; exit}'
}

# --- qemu for i386 programs --------------------------------------------------

binfmt_mounted_here=0
binfmt_users_fd=""

# Someone else's entry for i386 programs is left as it is; ours is newer, so
# the kernel tries it first.
report_foreign_entries() {
  local file
  for file in "$binfmt"/*; do
    case "${file##*/}" in register | status | "$entry") continue ;; esac
    grep -q '^magic 7f454c4601010100000000000000000002000300' "$file" 2>/dev/null &&
      log "leaving the existing binfmt entry ${file##*/} for i386 programs alone"
  done
  return 0
}

# The registration is shared: every machine holds a shared lock on the users
# file while it runs; registering and removing happen under the mutex, and
# only the machine that can turn its shared lock into an exclusive one (no
# other machine runs) removes the entry.
binfmt_up() {
  if ! mountpoint -q "$binfmt"; then
    mount -t binfmt_misc binfmt_misc "$binfmt"
    binfmt_mounted_here=1
  fi
  [[ -x /usr/bin/qemu-i386 ]] || { log "/usr/bin/qemu-i386 is missing (scripts/deps32.sh installs it)"; return 1; }
  mkdir -p "$binfmt_lock_dir"
  local mutex
  exec {mutex}>"$binfmt_lock_dir/zandor-setup-i386.lock"
  flock "$mutex"
  exec {binfmt_users_fd}>"$binfmt_lock_dir/zandor-setup-i386.users"
  if [[ ! -e "$binfmt/$entry" ]]; then
    report_foreign_entries
    # F: qemu is opened now, so it runs inside the chroot too; C: credentials
    # (and the program's file) are taken from the program, not from qemu.
    printf '%s' ":$entry:M::$i386_magic:$i386_mask:/usr/bin/qemu-i386:FC" >"$binfmt/register"
  fi
  flock -s "$binfmt_users_fd"
  exec {mutex}>&-
}

binfmt_down() {
  if [[ -n "$binfmt_users_fd" ]]; then
    local mutex last
    exec {mutex}>"$binfmt_lock_dir/zandor-setup-i386.lock"
    flock "$mutex"
    # The machine's share goes first. The last-user test takes a lock of its
    # own on a new opening of the file: the share's opening is inherited by
    # every program the machine started, and one that outlived the machine
    # would otherwise keep an exclusive lock made of it for ever, and every
    # later machine would wait for its share.
    exec {binfmt_users_fd}>&-
    binfmt_users_fd=""
    exec {last}>"$binfmt_lock_dir/zandor-setup-i386.users"
    if flock -n -x "$last" && [[ -e "$binfmt/$entry" ]]; then
      echo -1 >"$binfmt/$entry" || true
    fi
    exec {last}>&- {mutex}>&-
  fi
  if ((binfmt_mounted_here)); then
    umount "$binfmt" || true
    binfmt_mounted_here=0
  fi
}

# --- the chroot's mounts (inside this script's own mount namespace) ----------

mounted=()

bind_into() { # SOURCE TARGET-INSIDE
  local target="$chroot_dir$2"
  mkdir -p "$target"
  mount --bind "$1" "$target"
  mounted+=("$target")
}

mounts_up() {
  mount -t proc proc "$chroot_dir/proc"
  mounted+=("$chroot_dir/proc")
  bind_into /dev /dev
  mount -t tmpfs -o mode=1777 tmpfs "$chroot_dir/dev/shm"
  mounted+=("$chroot_dir/dev/shm")
  # A /tmp of this run's own (the Wine server's socket folder is there): the
  # chroot is shared with other checkouts' runs.
  mount -t tmpfs -o mode=1777 tmpfs "$chroot_dir/tmp"
  mounted+=("$chroot_dir/tmp")
  # The project at the same path inside, so build paths and Z: paths agree.
  bind_into "$ZANDOR_ROOT" "$ZANDOR_ROOT"
  if [[ -d /tmp/.X11-unix ]]; then
    bind_into /tmp/.X11-unix /tmp/.X11-unix
  fi
}

mounts_down() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  mounted=()
}

in_chroot() { chroot "$chroot_dir" /usr/bin/env -C / "$@"; }

# --- making the machine --------------------------------------------------------

make_chroot() {
  if [[ -f "$machine_dir/root.stamp" && "$(cat "$machine_dir/root.stamp")" == "$chroot_stamp" ]]; then
    return 0
  fi
  log "making the i386 chroot (debootstrap; a few minutes)"
  local url
  url="$(mirror)"
  [[ -n "$url" ]] || { log "no Debian mirror in apt's sources"; return 1; }
  rm -f "$machine_dir/root.stamp"
  if [[ ! -x "$chroot_dir/usr/bin/apt-get" ]]; then
    rm -rf "$chroot_dir"
    mkdir -p "$cache_root/i386-debs" "$machine_dir"
    debootstrap --arch=i386 --variant=minbase --cache-dir="$cache_root/i386-debs" bookworm "$chroot_dir" "$url" \
      >"$machine_dir/debootstrap.log" 2>&1 || {
      tail -20 "$machine_dir/debootstrap.log" >&2
      return 1
    }
  fi
  cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf"
  mounts_up
  # The downloaded packages stay in the cache for the next chroot.
  mkdir -p "$cache_root/i386-apt-archives/partial"
  mount --bind "$cache_root/i386-apt-archives" "$chroot_dir/var/cache/apt/archives"
  mounted+=("$chroot_dir/var/cache/apt/archives")
  in_chroot env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  in_chroot env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${packages[@]}" \
    >"$machine_dir/apt.log" 2>&1 || {
    tail -20 "$machine_dir/apt.log" >&2
    return 1
  }
  mounts_down
  echo "$chroot_stamp" >"$machine_dir/root.stamp"
}

wine_env32() {
  export WINEARCH=win32
  source "$ZANDOR_ROOT/scripts/wine-session.sh"
}

# The project's prefix script, run by the chroot's Wine, makes the template,
# one per chroot and prefix scripts: a checkout whose scripts differ gets its
# own, and none is changed while another checkout copies it.
template_key() {
  cat "$machine_dir/root.stamp" "$ZANDOR_ROOT/scripts/wine-prefix.sh" "$ZANDOR_ROOT/scripts/wine-env.sh" |
    sha256sum | cut -c1-16
}

make_template() {
  local template="$1"
  [[ -d "$template" ]] && return 0
  log "making the 32-bit Wine prefix"
  local partial="$template.partial"
  rm -rf "$partial"
  mounts_up
  # The cache at its own path inside too: the prefix is made there.
  bind_into "$machine_dir" "$machine_dir"
  (
    wine_env32
    export WINEPREFIX="$partial"
    in_chroot bash "$ZANDOR_ROOT/scripts/wine-prefix.sh" >/dev/null
  )
  mounts_down
  mv "$partial" "$template"
}

machine_made() {
  [[ -f "$machine_dir/root.stamp" && "$(cat "$machine_dir/root.stamp")" == "$chroot_stamp" &&
    -d "$machine_dir/prefix-$(template_key)" ]]
}

setup_inside() {
  trap 'mounts_down; binfmt_down' EXIT
  machine_made && return 0
  mkdir -p "$cache_root"
  exec 9>"$lock_file"
  if ! flock -n 9; then
    log "waiting for another checkout that is making the machine in $machine_dir"
    flock 9
  fi
  binfmt_up
  make_chroot
  make_template "$machine_dir/prefix-$(template_key)"
}

# --- running with the machine up ----------------------------------------------

machine=""

machine_up() {
  wine_env32
  mkdir -p "$run_dir/machines"
  machine="$(mktemp -d "$run_dir/machines/m.XXXXXX")"
  wine_session_prefix "$machine_dir/prefix-$(template_key)" "$machine"
  wine_session_display "$ZANDOR_MACHINE_SCREEN"
  mounts_up
  # The prefix is a mount of its own below the project: seen inside too.
  bind_into "$WINEPREFIX" "$WINEPREFIX"
  # Temporary folders of the tests must be seen at the same path inside.
  export TMPDIR="$machine/tmp" ZANDOR_MACHINE_DIR="$machine"
  mkdir -p "$TMPDIR"
  # Where a test that mounts something below the project mounts it again,
  # and how it runs Wine's Unix-side programs (wineserver, the prefix script).
  export ZANDOR_MACHINE32_ROOT="$chroot_dir" ZANDOR_WINE_UNIX="$ZANDOR_ROOT/scripts/machine32-exec"
  wine_session_server chroot "$chroot_dir" /usr/bin/env -C /
}

machine_down() {
  # The server first (it runs in the chroot), then the chroot's mounts, then
  # the display and the prefix.
  if [[ -n "$wine_session_server_pid" ]]; then
    in_chroot wineserver -k >/dev/null 2>&1 || true
    kill "$wine_session_server_pid" 2>/dev/null || true
    wait "$wine_session_server_pid" 2>/dev/null || true
    wine_session_server_pid=""
  fi
  mounts_down
  wine_session_stop
  binfmt_down
  [[ -n "$machine" ]] && rm -rf "$machine"
}

run_inside() {
  trap machine_down EXIT
  ip link set lo up || { log "cannot bring the loopback up"; return 125; }
  export ZANDOR_PRIVATE_NET="$(readlink /proc/self/ns/net)"
  binfmt_up
  machine_made || {
    log "the machine is not made in $machine_dir for this checkout's prefix scripts: run scripts/machine32.sh setup first"
    return 1
  }
  machine_up
  local status=0
  "$@" || status=$?
  return "$status"
}

case "${1:-}" in
  setup)
    bash "$ZANDOR_ROOT/scripts/deps32.sh"
    exec unshare -m --propagation private bash "${BASH_SOURCE[0]}" _setup
    ;;
  run)
    shift
    export ZANDOR_MACHINE_SCREEN=1280x1024
    if [[ "${1:-}" == --screen ]]; then
      ZANDOR_MACHINE_SCREEN="$2"
      shift 2
    fi
    (($#)) || { echo "usage: machine32.sh run [--screen WxH] CMD..." >&2; exit 2; }
    # In a network of its own (the machine's Wine server makes the sockets of
    # its programs) and a mount namespace of its own.
    exec unshare -n -m --propagation private bash "${BASH_SOURCE[0]}" _run "$@"
    ;;
  _setup) setup_inside ;;
  _run)
    shift
    run_inside "$@"
    ;;
  *)
    echo "usage: machine32.sh setup | run CMD..." >&2
    exit 2
    ;;
esac
