#!/bin/bash
# An install and an upgrade on a full disk, for real: a 1 MiB tmpfs becomes a
# Wine drive; an install larger than the drive is refused before it touches
# anything; an older client is installed on it and the upgrade (whose room
# is checked only by its writes here) runs into the full disk;
# then the drive gets room and the same upgrade runs again. Mounting needs
# root: without it the test says so and is skipped (exit 77).
# Usage: disk_full_upgrade.sh TEST_PROGRAM
set -euo pipefail
program="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/wine-env.sh"
if [[ "$(id -u)" != 0 ]]; then
  echo "disk_full_upgrade: mounting a tmpfs needs root; skipped" >&2
  exit 77
fi

mount_point="$(dirname "$program")/disk-full-drive"
drive_link="$WINEPREFIX/dosdevices/q:"
mounted=""
# In the i686 machine, Wine sees the project through a bind mount of its own,
# which does not show mounts made below it afterwards: the drive goes there too.
inner_mount="${ZANDOR_MACHINE32_ROOT:+$ZANDOR_MACHINE32_ROOT$mount_point}"
inner_mounted=""
cleanup() {
  rm -f "$drive_link"
  if [[ -n "$inner_mounted" ]]; then umount "$inner_mount" || umount -l "$inner_mount"; fi
  if [[ -n "$mounted" ]]; then umount "$mount_point" || umount -l "$mount_point"; fi
  rmdir "$mount_point" 2>/dev/null || true
}
trap cleanup EXIT
mkdir -p "$mount_point"
mountpoint -q "$mount_point" && umount "$mount_point"
mount -t tmpfs -o size=1m,mode=0755 zandor-disk-full "$mount_point"
mounted=1
if [[ -n "$inner_mount" ]]; then
  mount --bind "$mount_point" "$inner_mount"
  inner_mounted=1
fi
rm -f "$drive_link"
ln -s "$mount_point" "$drive_link"

export ZANDOR_FULL_DRIVE="Q:"
"${ZANDOR_WINE:-wine}" "$program" --gtest_filter=DiskFull.TooLittleRoomEndsWith4AndTouchesNothing
"${ZANDOR_WINE:-wine}" "$program" --gtest_filter=DiskFull.UpgradeOnAFullDiskLeavesTheEarlierInstall
mount -o remount,size=4m "$mount_point"
"${ZANDOR_WINE:-wine}" "$program" --gtest_filter=DiskFull.TheSameUpgradeCompletesWithSpace
