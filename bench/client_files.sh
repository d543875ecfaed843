#!/bin/bash
# Fills a folder with the benchmarks' client files: shared libraries of this
# machine that zlib level 6 brings to 44-52 % of their size, in name order,
# until about 14.3 MB, like the shipped client package (22 files, 47 %).
# Usage: bash bench/client_files.sh FOLDER
set -euo pipefail
client="$1"
mkdir -p "$client/download"
total=0
count=0
while read -r file; do
  size=$(stat -c %s "$file")
  packed=$(gzip -6 <"$file" | wc -c)
  percent=$((packed * 100 / size))
  ((percent >= 44 && percent <= 52)) || continue
  ((total + size <= 14800000)) || continue
  # A few go to a subfolder, as the shipped download engine does.
  if ((count % 6 == 5)); then cp "$file" "$client/download/"; else cp "$file" "$client/"; fi
  total=$((total + size))
  count=$((count + 1))
  ((total >= 14000000)) && break
done < <(find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' -size +200k -size -2500k | LC_ALL=C sort)
