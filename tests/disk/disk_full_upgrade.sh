#!/bin/bash
# An upgrade into a full disk, for real: a 1 MiB tmpfs becomes a Wine drive,
# an older client is installed on it and the upgrade runs into the full disk;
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
cleanup() {
  rm -f "$drive_link"
  if [[ -n "$mounted" ]]; then umount "$mount_point" || umount -l "$mount_point"; fi
  rmdir "$mount_point" 2>/dev/null || true
}
trap cleanup EXIT
mkdir -p "$mount_point"
mountpoint -q "$mount_point" && umount "$mount_point"
mount -t tmpfs -o size=1m,mode=0755 zandor-disk-full "$mount_point"
mounted=1
rm -f "$drive_link"
ln -s "$mount_point" "$drive_link"

export ZANDOR_FULL_DRIVE="Q:"
wine "$program" --gtest_filter=DiskFull.UpgradeOnAFullDiskLeavesTheEarlierInstall
mount -o remount,size=4m "$mount_point"
wine "$program" --gtest_filter=DiskFull.TheSameUpgradeCompletesWithSpace
