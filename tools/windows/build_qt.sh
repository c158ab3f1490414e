#!/usr/bin/env bash
# Builds Qt for Windows from Debian's own source package of qtbase, the same version as the
# host's Qt (whose moc, rcc and uic it uses), with mingw-w64, configured as
# tools/windows/qt_configure.txt says, and installs it into OUT/install (default
# build/windows-qt). It is rebuilt only when it is missing or its recipe (that file, the
# toolchain file and the version of Debian's source) changed. The source comes through a private apt configuration with
# deb-src entries made from the system's own, so that the system's sources stay as they are.
# Usage: build_qt.sh [OUT]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build/windows-qt}
prefix=$out/install
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
recipe=$( (cat "$root/tools/windows/qt_configure.txt" "$root/cmake/mingw-w64-x86_64.cmake"
  echo "$version") | sha256sum | cut -c1-16)

# Qt's own texts in German (context menus, standard buttons): Debian's translation, which
# Windows programs load as it is.
add_translation() {
  mkdir -p "$prefix/translations"
  cp /usr/share/qt6/translations/qtbase_de.qm "$prefix/translations/"
}

if [ -f "$prefix/recipe" ] && [ "$(cat "$prefix/recipe")" = "$recipe" ]; then
  add_translation
  echo "Qt for Windows is up to date in $prefix"
  exit 0
fi
started=$SECONDS
work=$out/work
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/sources" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"

# deb-src entries for the sources the system has: deb822 files and one-line lists alike.
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$work/apt/sources/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$file" >"$work/apt/sources/$(basename "$file").list"
done
apt_private=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/sources"
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache")
echo "== Qt for Windows: Debian's source of qtbase $version =="
apt-get "${apt_private[@]}" -q update >/dev/null
(cd "$work" && apt-get "${apt_private[@]}" -q source --download-only "qt6-base=$version")
(cd "$work" && dpkg-source -x --no-check ./*.dsc source >/dev/null)

# The configure line: the recipe's option lines, in order, with the places filled in.
options=()
while read -r -a words; do
  options+=("${words[@]}")
done < <(grep -v -E '^(#|$)' "$root/tools/windows/qt_configure.txt" |
  sed -e "s|@PREFIX@|$prefix|" -e "s|@SOURCE@|$root|")
mkdir -p "$work/build"
cd "$work/build"
echo "configure ${options[*]}"
"$work/source/configure" "${options[@]}" >"$work/configure.log" 2>&1 ||
  { tail -n 40 "$work/configure.log"; exit 1; }
cmake --build . --parallel "$(nproc)" >"$work/build.log" 2>&1 ||
  { grep -E -B2 -A8 'error|FAILED' "$work/build.log" | head -n 80; exit 1; }
cmake --install . >/dev/null
add_translation
echo "$recipe" >"$prefix/recipe"
cd "$root"
rm -rf "$work"  # the build tree and the source take over 1 GB
echo "Qt for Windows built in $((SECONDS - started)) s into $prefix"
