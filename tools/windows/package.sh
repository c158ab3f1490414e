#!/usr/bin/env bash
# Makes what a Windows user downloads, from the Windows build: the program's folder (installed
# from the build, every program and library stripped), a portable zip of it and the NSIS
# installer, in BUILD/packages.
# Usage: package.sh [BUILD] (default build/windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
out=$build/packages
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
folder=$out/Turing-Maschine
rm -rf "$out"
mkdir -p "$out"
cmake --install "$build" --prefix "$folder" >/dev/null
find "$folder" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

zip_file=$out/Turing-Maschine-$version-windows-x64.zip
(cd "$out" && zip -q -r -9 "$zip_file" Turing-Maschine)

# What the uninstaller removes: each file, then each folder, deepest first.
files=$out/files.nsh
(cd "$folder" && find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
  cd "$folder" && find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|') >"$files"
setup=$out/Turing-Maschine-$version-setup.exe
makensis -V2 -DVERSION="$version" -DFOLDER="$folder" -DFILES="$files" \
  -DICON="$root/data/icons/de.turingmaschine.TuringMaschine.ico" -DLICENSE="$root/LICENSE" \
  -DOUTFILE="$setup" "$root/tools/windows/installer.nsi"
echo "the folder: $(du -sh "$folder" | cut -f1); the zip: $(du -h "$zip_file" | cut -f1)" \
  "($(basename "$zip_file")); the installer: $(du -h "$setup" | cut -f1) ($(basename "$setup"))"
