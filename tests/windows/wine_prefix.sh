#!/bin/sh
# tests/windows/wine_prefix.sh up|down PREFIX SMALL_DISK: the Wine of the Windows tests.
#
# up: makes the Wine prefix of the build (the first start builds it, some
# seconds), keeps a Wine server running for the tests, and mounts a small
# file system at SMALL_DISK for the full-disk test where that is allowed
# (as root); down ends that server and unmounts it.
set -u
action=$1 prefix=$2 small_disk=$3
export WINEPREFIX="$prefix" WINEDEBUG=-all
case "$action" in
  up)
    mkdir -p "$prefix" "$small_disk"
    # Persistent until `down`, or a minute after the last process.
    wineserver -p60 </dev/null >/dev/null 2>&1
    wine cmd /c exit >/dev/null 2>&1 || { echo "wine cannot start in $prefix" >&2; exit 1; }
    if ! mountpoint -q "$small_disk"; then
      mount -t tmpfs -o size=64k tmpfs "$small_disk" 2>/dev/null ||
        echo "no small file system at $small_disk (needs root): the full-disk test is skipped"
    fi
    ;;
  down)
    if mountpoint -q "$small_disk"; then umount "$small_disk"; fi
    wineserver -k 2>/dev/null || true
    ;;
esac
exit 0
