# Sourced: the environment every Wine run of the project uses.
ZANDOR_ROOT="${ZANDOR_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
export ZANDOR_ROOT
export WINEPREFIX="${WINEPREFIX:-$ZANDOR_ROOT/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko look-up, and no menu entries or file associations written
# into $HOME by Wine's menu builder.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
export WINEARCH=win64
