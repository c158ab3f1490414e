#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, as the Windows build's tests do: in the
# build's own Wine prefix, with Qt's DLLs and the MinGW runtime on the path, Qt's variables
# passed on (Wine hands a host variable WINEQT_X to Windows programs as QT_X, and QT_X not at all)
# and the offscreen platform's fonts found.
# Usage: wine_run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}  # no .NET or browser set-up
qt=${TURING_WINDOWS_QT:-$root/build/windows-qt/install}
dlls=("$qt/bin" /usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib)
path=""
for dir in "${dlls[@]}"; do path+="Z:${dir//\//\\};"; done
export WINEPATH="$path${WINEPATH:-}"
export QT_QPA_FONTDIR=${QT_QPA_FONTDIR:-'Z:\usr\share\fonts\truetype\dejavu'}
while IFS='=' read -r name value; do
  [[ $name == QT_* ]] && export "WINE$name=$value"
done < <(env)
exec wine "$@"
