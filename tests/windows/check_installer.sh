#!/usr/bin/env bash
# The installer's round trip in a fresh Wine prefix: a silent install (/S) puts the program, its
# Start-menu entry and its uninstall entry in place; the installed program starts on Xvfb and
# ends with status 0 on a close request; a silent uninstall leaves none of its files and none of
# its registry keys.
# Usage: check_installer.sh SETUP.exe. Exits 77 when a tool is missing.
set -u
source "$(dirname "$0")/../support/display.sh"
setup=$1
for tool in Xvfb xdotool wine wineserver; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: the check needs $tool"; exit 77; }
done
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

start_display "$work"
unset QT_QPA_PLATFORM
wineboot -i >/dev/null 2>&1
wineserver -w
drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/Turing-Maschine"
link="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Turing-Maschine.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Turing-Maschine'
before=$(cd "$drive" && find . | sort)

wine "$setup" /S >/dev/null 2>&1
wineserver -w
[ -f "$folder/turing-maschine.exe" ] || fail "the silent install put no program in $folder"
[ -f "$link" ] || fail "the silent install made no Start-menu entry"
wine reg query "$key" /v DisplayName >"$work/entry" 2>/dev/null || fail "no uninstall entry"
grep -q "Turing-Maschine" "$work/entry" || fail "the uninstall entry has no name"
echo "ok: installed: $(cd "$folder" && find . -type f | wc -l) files, a Start-menu entry, an uninstall entry"

wine "C:\\Program Files\\Turing-Maschine\\turing-maschine.exe" >/dev/null 2>&1 &
pid=$!
window=$(find_window "^Turing-Maschine: Fleißiger Biber$")
[ -n "$window" ] || fail "the installed program showed no window within 30 s"
sleep 1
wine taskkill /im turing-maschine.exe >/dev/null 2>&1
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the installed program did not end on a close request"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with status $status"
echo "ok: the installed program started and ended with status 0 on a close request"

wine "C:\\Program Files\\Turing-Maschine\\Deinstallieren.exe" /S >/dev/null 2>&1
wineserver -w
[ -e "$folder" ] && fail "the uninstall left $(cd "$folder" && find . | tr '\n' ' ')"
[ -e "$link" ] && fail "the uninstall left the Start-menu entry"
wine reg query "$key" >/dev/null 2>&1 && fail "the uninstall left its registry key"
wine reg query 'HKLM\Software\Turing-Maschine' >/dev/null 2>&1 && fail "the uninstall left HKLM\\Software\\Turing-Maschine"
left=$(comm -13 <(echo "$before") <(cd "$drive" && find . | sort) | grep -i turing || true)
[ -z "$left" ] || fail "the uninstall left: $left"
echo "ok: the silent uninstall left no file and no registry key of the program"
