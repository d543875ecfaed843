#!/bin/bash
# Makes a fresh Wine prefix for the project: wineboot, the user's profile
# folders made real folders of the prefix (Wine links them to $HOME), and
# 微软雅黑 mapped to an installed Chinese face so the product's texts render.
#   wine-prefix.sh [--user NAME]
# WINEPREFIX names the prefix (scripts/wine-env.sh gives the default). With
# --user the Windows user, and so the profile folder C:\users\NAME, is called
# NAME; every later Wine run in that prefix must have USER=NAME as well.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

if [[ "${1:-}" == "--user" ]]; then
  [[ -n "${2:-}" ]] || { echo "usage: wine-prefix.sh [--user NAME]" >&2; exit 2; }
  export USER="$2"
fi

# A server still running for an earlier prefix at this path goes first.
[[ -d "$WINEPREFIX" ]] && wineserver -k >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
wineboot -i >/dev/null 2>&1

# Wine makes Desktop, Documents, Downloads and the rest links into $HOME:
# whatever a test writes there must stay inside the prefix.
profile="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}"
[[ -d "$profile" ]] || { echo "wineboot made no profile folder $profile" >&2; exit 1; }
for link in "$profile"/*; do
  if [[ -L "$link" ]]; then
    rm "$link"
    mkdir "$link"
  fi
done

reg_file="$(mktemp --suffix=.reg)"
# regedit takes UTF-16 text with a byte-order mark.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n"微软雅黑"="WenQuanYi Micro Hei"\r\n"Microsoft YaHei"="WenQuanYi Micro Hei"\r\n' |
  iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg_file"
wine regedit /S "$(winepath -w "$reg_file")" >/dev/null 2>&1
rm -f "$reg_file"
# Leave no server behind: whoever runs programs next starts its own.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
echo "wine prefix ready: $WINEPREFIX"
