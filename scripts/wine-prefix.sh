#!/bin/bash
# Makes a fresh Wine prefix for the project: wineboot, and 微软雅黑 mapped to
# an installed Chinese face so the product's texts render.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

# A server still running for an earlier prefix at this path goes first.
[[ -d "$WINEPREFIX" ]] && wineserver -k >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
wineboot -i >/dev/null 2>&1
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
