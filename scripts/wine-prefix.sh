#!/bin/bash
# Makes a fresh Wine prefix for the project ($WINEPREFIX, see wine-env.sh):
# wineboot, real profile folders inside the prefix in place of Wine's links to
# the home folder, and the faces the product and the message boxes ask for
# mapped to an installed Chinese face so their texts render.
#   wine-prefix.sh [--user NAME] [--reuse]
#     --user NAME   the Windows user name of the prefix (default
#                   $ZANDOR_WINE_USER, else $USER); run programs in it with
#                   ZANDOR_WINE_USER=NAME
#     --reuse       keep a prefix this script made before for the same user
set -euo pipefail
arguments=("$@")
reuse=0
while (($#)); do
  case "$1" in
    --user) export ZANDOR_WINE_USER="$2"; shift 2 ;;
    --reuse) reuse=1; shift ;;
    *) echo "usage: wine-prefix.sh [--user NAME] [--reuse]" >&2; exit 2 ;;
  esac
done
source "$(dirname "$0")/wine-env.sh"
# Wherever this is run from, its Wine programs run with the address layout
# fixed (wine-env.sh says why).
wine_layout_is_fixed || exec setarch x86_64 --addr-no-randomize bash "$0" "${arguments[@]}"

# Bumped whenever what this script makes changes, so --reuse remakes older prefixes.
layout="zandor-prefix 2 user=${USER:-}"
marker="$WINEPREFIX/.zandor-prefix"
if ((reuse)) && [[ -f "$marker" && "$(cat "$marker")" == "$layout" ]]; then
  exit 0
fi

# A server still running for an earlier prefix at this path goes first.
[[ -d "$WINEPREFIX" ]] && wineserver -k >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
wineboot -i >/dev/null 2>&1

# Wine links Desktop, Documents, Downloads and the other profile folders to
# the home folder's; a link a test or the installer writes through would
# land there. Real folders instead, and no prefix update that would link
# them again.
while IFS= read -r -d '' link; do
  rm "$link"
  mkdir "$link"
done < <(find "$WINEPREFIX/drive_c/users" -type l -print0)
echo disable >"$WINEPREFIX/.update-timestamp"

# The product's face and the faces of message boxes and dialogs; regedit
# takes UTF-16 text with a byte-order mark.
faces=("微软雅黑" "Microsoft YaHei" "MS Shell Dlg" "MS Shell Dlg 2" "Tahoma" "SimSun" "宋体" "NSimSun" "新宋体")
reg_text='Windows Registry Editor Version 5.00\r\n\r\n'
reg_text+='[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
for face in "${faces[@]}"; do reg_text+="\"$face\"=\"WenQuanYi Micro Hei\"\\r\\n"; done
reg_file="$(mktemp --tmpdir="$WINEPREFIX" --suffix=.reg)"
printf "$reg_text" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg_file"
wine regedit /S "$(winepath -w "$reg_file")" >/dev/null 2>&1
rm -f "$reg_file"
# Leave no server behind: whoever runs programs next starts its own.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
echo "$layout" >"$marker"
echo "wine prefix ready: $WINEPREFIX"
