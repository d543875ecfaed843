# Sourced: the environment every Wine run of the project uses (tests, the
# demo, the benchmarks). Everything Wine writes stays in the prefix:
# scripts/wine-prefix.sh gives it real profile folders, and the menu builder,
# which would put .desktop files and icons into the home folder, is off.
#   WINEPREFIX         default build/wineprefix of this checkout
#   ZANDOR_WINE_USER   the Windows user name of the prefix (default: $USER);
#                      a prefix made for a user name must be run with it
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
