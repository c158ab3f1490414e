#!/usr/bin/env bash
# The Windows program from outside, under Wine on Xvfb with Qt's windows platform: it shows a
# window captioned "Turing-Maschine: Fleißiger Biber", Space on the focused "Maschine starten"
# runs the machine (the window's picture changes), and a close request (WM_CLOSE, as Windows
# sends it from the title bar or the task bar) ends it with status 0.
# Usage: check_program.sh PROGRAM.exe. Exits 77 when a tool is missing.
set -u
source "$(dirname "$0")/../support/display.sh"
program=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool import compare wine; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: the check needs $tool"; exit 77; }
done
work=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

start_display "$work"
unset QT_QPA_PLATFORM
run=$here/../../tools/windows/wine_run.sh

"$run" "$program" >"$work/program.log" 2>&1 &
pid=$!
window=$(find_window "^Turing-Maschine: Fleißiger Biber$")
[ -n "$window" ] || fail "no window captioned \"Turing-Maschine: Fleißiger Biber\" within 30 s"
echo "ok: the window \"$(xdotool getwindowname "$window")\" is shown"
sleep 1
import -window "$window" "$work/before.png"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3
xdotool key --window "$window" space
sleep 1.5
import -window "$window" "$work/after.png"
changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
[ "${changed%% *}" != "0" ] || fail "Space on \"Maschine starten\" changed nothing in the window"
echo "ok: Space ran the machine ($changed pixels changed)"

WINEDEBUG=-all wine taskkill /im "$(basename "$program")" >/dev/null 2>&1
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end within 10 s of the close request"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status after the close request"
echo "ok: the close request ended it with status 0"
