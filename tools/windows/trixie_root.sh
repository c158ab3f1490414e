#!/usr/bin/env bash
# Makes, once, a Debian 13 ("trixie") root with Wine 10, Xvfb, xdotool, a font and trixie's
# mingw-w64, whose headers have UI Automation's client interfaces (Debian 12's lack them and its
# Wine 8 cannot read a program's tree from outside). It comes from the Debian mirror that this
# machine's own apt sources name, and nothing of the host's apt sources or packages changes. It
# is kept in a cache outside the source tree and reused while this recipe is unchanged; prints
# the root's path.
# Needs root for debootstrap and chroot (sudo when not root). Usage: trixie_root.sh
set -euo pipefail
packages=(wine wine64 xvfb xauth xdotool fonts-dejavu-core g++-mingw-w64-x86-64-posix)
cache=${TURING_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/turing-maschine}
recipe=$( (cat "$0"; echo "${packages[*]}") | sha256sum | cut -c1-16)
target=$cache/trixie-$recipe
if [ -f "$target/.complete" ]; then
  echo "$target"
  exit 0
fi
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# The host's own Debian mirror: the first plain (not security) archive its sources name.
mirror=$( (cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
  awk '/^URIs:/ {print $2}'; sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) .*/\2/p' \
  /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null) |
  grep -E '/debian/?$' | grep -v security | head -n 1) || true
mirror=${mirror:-http://deb.debian.org/debian}

started=$SECONDS
"${sudo[@]}" rm -rf "$target" "$target.new"
mkdir -p "$cache"
echo "== a Debian 13 root for the screen reader check, from $mirror ==" >&2
"${sudo[@]}" debootstrap --variant=minbase trixie "$target.new" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
  { tail -n 20 "$cache/debootstrap.log" >&2; exit 1; }
"${sudo[@]}" "$(dirname "$0")/trixie_run.sh" "$target.new" -- sh -c \
  "apt-get -q update && DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
     --no-install-recommends ${packages[*]} && apt-get clean" >"$cache/packages.log" 2>&1 ||
  { tail -n 20 "$cache/packages.log" >&2; exit 1; }
"${sudo[@]}" touch "$target.new/.complete"
"${sudo[@]}" mv "$target.new" "$target"
# Earlier recipes' roots go.
for old in "$cache"/trixie-*; do
  [ "$old" = "$target" ] || "${sudo[@]}" rm -rf "$old"
done
echo "the Debian 13 root took $((SECONDS - started)) s" >&2
echo "$target"
