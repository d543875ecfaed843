#!/bin/bash
# Fails when a C++ file of the checkout differs from what clang-format makes
# of it with the checked-in .clang-format; names the files and the first lines.
#   check-format.sh [CLANG_FORMAT]
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format="${1:-clang-format}"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find src tools tests demo bench -name '*.cpp' -print0 -o -name '*.h' -print0)
fi
((${#files[@]})) || { echo "no C++ files found" >&2; exit 1; }
"$clang_format" --dry-run --Werror --style=file "${files[@]}" 2>&1 | head -40
exit "${PIPESTATUS[0]}"
