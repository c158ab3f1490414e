#!/usr/bin/env bash
# The Debian package on a system that never had Qt: builds a minimal Debian root of this
# machine's suite from its own apt sources (debootstrap, variant minbase), installs the package
# there with apt (no Recommends), starts the program offscreen and ends it with SIGTERM, then
# removes the package and checks that none of its files stays behind.
# Needs root (debootstrap and chroot); without it the check is skipped.
# Usage: check_fresh_system.sh BUILD_DIR
set -euo pipefail
build=$1
started=$(date +%s)
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the fresh-system install check needs root (debootstrap, chroot)"
  exit 0
fi

work=$(mktemp -d /var/tmp/turing-fresh.XXXXXX)
root="$work/root"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

echo "== the package"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/turing-maschine_*_amd64.deb)

# shellcheck source=/dev/null
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(apt-cache policy | awk -v s="$suite/main" '$3 == s { print $2; exit }')
[ -n "$mirror" ] || fail "no apt source for $suite/main on this machine"
echo "== debootstrap --variant=minbase $suite from $mirror"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  fail "debootstrap failed: $(tail -20 "$work/debootstrap.log")"

# The machine's own apt sources, so that the root sees the same package versions.
rm -f "$root/etc/apt/sources.list"
cp -a /etc/apt/sources.list "$root/etc/apt/" 2>/dev/null || true
mkdir -p "$root/etc/apt/sources.list.d"
find /etc/apt/sources.list.d -maxdepth 1 \( -name '*.list' -o -name '*.sources' \) \
  -exec cp -a {} "$root/etc/apt/sources.list.d/" \;
mount -t proc proc "$root/proc"
in_root apt-get update >"$work/update.log" 2>&1 || fail "apt-get update: $(tail -20 "$work/update.log")"

echo "== apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
before=$(in_root dpkg-query -W -f='${Package}\n' | wc -l)
in_root apt-get install -y --no-install-recommends "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  fail "apt-get install: $(tail -30 "$work/install.log")"
after=$(in_root dpkg-query -W -f='${Package}\n' | wc -l)
echo "installed $((after - before)) packages, the program's own included"

echo "== the program starts offscreen and ends on SIGTERM"
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/tmp QT_QPA_PLATFORM=offscreen \
  /usr/bin/turing-maschine >"$work/run.log" 2>&1 &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the program did not stay up: $(cat "$work/run.log")"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status on SIGTERM: $(cat "$work/run.log")"

echo "== removing the package leaves none of its files"
files=$(in_root dpkg-query -L turing-maschine)
in_root apt-get purge -y turing-maschine >"$work/purge.log" 2>&1 ||
  fail "apt-get purge: $(tail -20 "$work/purge.log")"
left=()
while IFS= read -r path; do
  [ -n "$path" ] && [ ! -d "$root$path" ] && [ -e "$root$path" ] && left+=("$path")
done <<<"$files"
[ ${#left[@]} -eq 0 ] || fail "files left behind: ${left[*]}"

echo "fresh-system install check passed in $(($(date +%s) - started)) s"
