#!/bin/sh
# tests/windows/wine_prefix.sh up|down PREFIX SMALL_DISK...: the Wine of the Windows tests.
#
# up: makes the Wine prefix of the build (the first start builds it, some
# seconds), keeps a Wine server running for the tests, and mounts a small
# file system at each SMALL_DISK where that is allowed (as root): one per
# test program that needs a volume of its own (the full disks, free space
# that nothing else moves); down ends that server and unmounts them.
set -u
action=$1 prefix=$2
shift 2
export WINEPREFIX="$prefix" WINEDEBUG=-all
case "$action" in
  up)
    mkdir -p "$prefix" "$@"
    # Persistent until `down`, or a minute after the last process.
    wineserver -p60 </dev/null >/dev/null 2>&1
    wine cmd /c exit >/dev/null 2>&1 || { echo "wine cannot start in $prefix" >&2; exit 1; }
    for small_disk in "$@"; do
      if ! mountpoint -q "$small_disk"; then
        mount -t tmpfs -o size=64k tmpfs "$small_disk" 2>/dev/null ||
          echo "no small file system at $small_disk (needs root): the tests that need it are skipped"
      fi
    done
    ;;
  down)
    for small_disk in "$@"; do
      if mountpoint -q "$small_disk"; then umount "$small_disk"; fi
    done
    wineserver -k 2>/dev/null || true
    ;;
esac
exit 0
