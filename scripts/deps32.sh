#!/bin/bash
# Installs the host packages the 32-bit test machine needs, when missing:
# debootstrap and qemu's user-mode emulator from
# bookworm-backports (bookworm's own one takes about a minute to start each
# Wine process). The host's architectures and its 64-bit Wine stay as they are.
set -euo pipefail

backports=/etc/apt/sources.list.d/bookworm-backports.sources
mirror() {
  local sources
  sources="$(cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null || true)"
  awk '/^URIs:/ && $2 !~ /security/ {print $2; exit}
       /^deb / && $2 !~ /security/ && $3 == "bookworm" {print $2; exit}' <<<"$sources"
}

qemu_is_new() {
  local version
  version="$(dpkg-query -W -f='${Version}' qemu-user 2>/dev/null)" || return 1
  dpkg --compare-versions "$version" ge 1:9
}

missing=()
for p in debootstrap; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
qemu_is_new || missing+=(qemu-user/bookworm-backports)
((${#missing[@]})) || exit 0

echo "installing: ${missing[*]}"
if [[ ! -e $backports ]]; then
  url="$(mirror)"
  [[ -n $url ]] || { echo "no Debian mirror found in apt's sources" >&2; exit 1; }
  printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$url" >"$backports"
fi
export DEBIAN_FRONTEND=noninteractive
for try in 1 2 3 4 5 6; do
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null && exit 0
  echo "apt-get failed (locked?); trying again" >&2
  sleep 20
done
exit 1
