# Sourced: the environment every Wine run of the project uses (tests, the
# demo, the benchmarks). Everything Wine writes stays in the prefix:
# scripts/wine-prefix.sh gives it real profile folders, and the menu builder,
# which would put .desktop files and icons into the home folder, is off.
#   WINEPREFIX         default build/wineprefix of this checkout
#   ZANDOR_WINE_USER   the Windows user name of the prefix (default: $USER);
#                      a prefix made for a user name must be run with it
# The x86_64 Wine's programs run with the address layout fixed
# (wine_layout_is_fixed, below): scripts/wine-machine runs every process of a
# machine so, scripts/wine-prefix.sh runs itself so.
ZANDOR_ROOT="${ZANDOR_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export ZANDOR_ROOT
export WINEPREFIX="${WINEPREFIX:-$ZANDOR_ROOT/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH="${WINEARCH:-win64}"  # the 32-bit machine sets win32
if [[ -n "${ZANDOR_WINE_USER:-}" ]]; then
  export ZANDOR_WINE_USER USER="$ZANDOR_WINE_USER"
fi
# No Mono or Gecko to look for; no menu builder, whatever the caller set.
WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
[[ "$WINEDLLOVERRIDES" == *winemenubuilder.exe=d* ]] || WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
export WINEDLLOVERRIDES

# True when this shell's programs run with the address layout fixed (the
# personality's ADDR_NO_RANDOMIZE, which every process it starts inherits),
# or need not: the i686 machine's Wine runs under qemu, which lays out its
# programs' memory itself. The x86_64 Wine's loader is built without the
# preloader that reserves, before anything else is mapped, the addresses Wine
# maps at fixed places: it is a program at a fixed address (0x7d000000) whose
# heap the kernel starts anywhere in the GiB above it. Now and then (about one
# start in several thousand) the heap lies over the page where Wine then maps
# its shared user data (0x7ffe0000): the program ends at once, saying so only
# on Wine's err channel ("failed to map the shared user data"), and its caller
# sees exit 1 and no output. With the layout fixed, the heap starts right
# after the loader, every time.
wine_layout_is_fixed() {
  [[ "$(uname -m)" == x86_64 ]] || return 0
  local personality
  personality="$(cat /proc/$$/personality)"
  (((16#$personality & 0x0040000) != 0))
}
