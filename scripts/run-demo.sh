#!/bin/bash
# Builds the installer with its default (demo) package and runs it under Wine.
# With a display, the wizard opens there and runs until you close it. Without
# one, it installs silently in a Wine machine of its own (scripts/wine-machine)
# and this script prints what
# was installed: files, links, registry values, reports, programs started.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$(nproc)"

# The demo's own prefix, kept between runs (the tests' prepared prefix is
# left alone).
export WINEPREFIX="$PWD/build/demo-wineprefix"
source scripts/wine-env.sh
bash scripts/wine-prefix.sh --reuse
# Temporary files stay in the build folder too.
export TMPDIR="$PWD/build/tmp"
mkdir -p "$TMPDIR"

installer="build/win64/zandor_setup.exe"

if [[ -n "${DISPLAY:-}" ]]; then
  echo "Running $installer on display $DISPLAY; close the wizard to end it."
  status=0
  # With the address layout fixed, as in a Wine machine (wine-env.sh says why).
  setarch x86_64 --addr-no-randomize wine "$installer" >/dev/null 2>&1 || status=$?
  echo "The installer ended with exit code $status."
  exit 0
fi

# The silent run in a Wine machine of its own (scripts/wine-machine: its own
# Xvfb, Wine server and private network, in the demo's prefix): its reports
# reach its own report server, not some other program's.
echo "No display: running $installer in a Wine machine of its own, silently."
export ZANDOR_BUILD_DIR="$PWD/build/win64" ZANDOR_SOURCE_DIR="$PWD" ZANDOR_DEMO_DIR="$PWD/build/win64/demo/client"
exec scripts/wine-machine --own-prefix python3 scripts/demo_silent.py
