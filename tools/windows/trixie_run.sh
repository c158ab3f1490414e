#!/usr/bin/env bash
# Runs a command in a root made by trixie_root.sh, in mount and process namespaces of its own:
# the root's /proc, /dev, /sys and a fresh /tmp, and each HOST:GUEST folder given (read-only
# unless it ends in :rw), are mounted there for the command alone and vanish with it, and every
# process it started ends with it, whatever way it ends: nothing of the host stays mounted in
# the cache, and no display or Wine server outlives the run.
# Needs root (sudo when not root). Usage: trixie_run.sh ROOT [HOST:GUEST[:rw]]... -- COMMAND...
set -euo pipefail
target=$1
shift
binds=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  binds+=("$1")
  shift
done
[ "${1:-}" = -- ] && shift
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
# The host's display stays the host's: the command starts its own.
exec "${sudo[@]}" unshare --mount --propagation private --pid --fork --kill-child bash -c '
  set -euo pipefail
  target=$1
  count=$2
  shift 2
  mount -t proc proc "$target/proc"
  mount --rbind /dev "$target/dev"
  mount -t sysfs sys "$target/sys"
  mount -t tmpfs tmpfs "$target/tmp"
  for ((i = 0; i < count; i++)); do
    IFS=: read -r host guest mode <<<"$1"
    shift
    mkdir -p "$target$guest"
    mount --bind "$host" "$target$guest"
    [ "$mode" = rw ] || mount -o remount,bind,ro "$target$guest"
  done
  cp /etc/resolv.conf "$target/etc/resolv.conf" 2>/dev/null || true
  exec chroot "$target" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
    HOME=/root LANG=C.UTF-8 "$@"
' bash "$target" "${#binds[@]}" "${binds[@]}" "$@"
