#!/usr/bin/env bash
# The installed tree and the Debian package, checked as a desktop and a package manager would:
# installs into a temporary DESTDIR, validates the desktop entry and the AppStream metainfo,
# starts the installed program offscreen and ends it with SIGTERM, builds the package, reads
# its control data and contents and runs lintian on it.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
id=de.turingmaschine.TuringMaschine
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Starts a program offscreen, ends it with SIGTERM after a second; it must exit with 0.
starts_and_closes() {
  QT_QPA_PLATFORM=offscreen "$1" 2>"$work/stderr" &
  local pid=$!
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "$1 did not stay up: $(cat "$work/stderr")"
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$1 ended with status $status on SIGTERM"
}

echo "== cmake --install into a DESTDIR, default prefix"
DESTDIR="$work/root" cmake --install "$build" >/dev/null
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
root="$work/root$prefix"
expected=(
  bin/turing-maschine
  share/applications/$id.desktop
  share/doc/turing-maschine/changelog.gz
  share/doc/turing-maschine/copyright
  share/icons/hicolor/128x128/apps/$id.png
  share/icons/hicolor/256x256/apps/$id.png
  share/icons/hicolor/48x48/apps/$id.png
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/de/man1/turing-maschine.1.gz
  share/man/man1/turing-maschine.1.gz
  share/metainfo/$id.metainfo.xml
)
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "installed files differ:"$'\n'"$(diff <(echo "$wanted") <(echo "$actual"))"
[ -x "$root/bin/turing-maschine" ] || fail "the program is not executable"

echo "== desktop entry"
desktop="$root/share/applications/$id.desktop"
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
  fail "desktop-file-validate: $out"
fi
grep -qx 'Exec=turing-maschine' "$desktop" || fail "Exec is not the installed program"
grep -qx "Icon=$id" "$desktop" || fail "Icon is not the installed icon"
grep -qx 'Terminal=false' "$desktop" || fail "Terminal=false missing"
grep -qx 'Categories=Education;ComputerScience;' "$desktop" ||
  fail "Categories are not exactly one main category and its additional one"

echo "== AppStream metainfo"
if ! out=$(appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" 2>&1) ||
  grep -Eq '^[EW]:' <<<"$out"; then
  fail "appstreamcli validate: $out"
fi
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
  "$root/share/metainfo/$id.metainfo.xml" || fail "launchable does not name the desktop entry"

echo "== manual pages"
man -l "$root/share/man/man1/turing-maschine.1.gz" 2>/dev/null | grep -q 'simulate a two-symbol' ||
  fail "the English manual page does not render"
man -l "$root/share/man/de/man1/turing-maschine.1.gz" 2>/dev/null | grep -q 'BESCHREIBUNG' ||
  fail "the German manual page does not render"

echo "== the installed program starts and closes"
starts_and_closes "$root/bin/turing-maschine"

echo "== Debian package"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/turing-maschine_*_amd64.deb 2>/dev/null | head -1 || true)
if [ -z "$deb" ]; then
  fail "cpack made no package"
else
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
  done
  grep -q 'qt6-translations-l10n' <<<"$depends" || fail "Depends lacks Qt's translations: $depends"
  if command -v lintian >/dev/null; then
    # Errors and warnings fail; info tags are shown too, so that they can be read.
    lintian_out=$(lintian --display-info "$deb" 2>&1 | grep -v 'root privileges') || true
    if grep -Eq '^[EW]: ' <<<"$lintian_out"; then
      fail "lintian:"$'\n'"$lintian_out"
    elif [ -n "$lintian_out" ]; then
      echo "$lintian_out"
    fi
  else
    fail "lintian is not installed"
  fi
  dpkg-deb -x "$deb" "$work/deb"
  [ -x "$work/deb/usr/bin/turing-maschine" ] || fail "the package has no /usr/bin/turing-maschine"
  [ -f "$work/deb/usr/share/applications/$id.desktop" ] || fail "the package has no desktop entry"
  [ -f "$work/deb/usr/share/doc/turing-maschine/copyright" ] || fail "the package has no copyright"
  starts_and_closes "$work/deb/usr/bin/turing-maschine"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all install checks passed"
