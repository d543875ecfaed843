# Sourced: the environment every Wine run of the project uses.
ZANDOR_ROOT="${ZANDOR_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export ZANDOR_ROOT
export WINEPREFIX="${WINEPREFIX:-$ZANDOR_ROOT/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH="${WINEARCH:-win64}"  # the 32-bit machine sets win32
