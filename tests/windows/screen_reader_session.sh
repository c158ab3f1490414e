#!/usr/bin/env bash
# Inside the Debian 13 root (see check_screen_reader.sh): one session of a screen reader's user
# with the Windows program under Wine 10, read from another process by our UI Automation client.
# The program's folder is at /opt/turing, this folder at /src, and what the session writes goes
# to /work:
#   tree.txt, tree_after.txt  the element tree at the start and after the run's end
#   events.txt                the events the client got, each with its sender's name and live
#                             setting as read when it arrived, stamped with the wall clock
#   keys.txt                  each key pressed, "SECONDS KEY", on the same clock
#   trace.txt                 Wine's +uiautomation trace of the program: every event it raised
#   steps.txt                 what happened, for the judge
# Exits non-zero only when the session itself could not run.
set -u
work=/work
source /src/wine10_setup.sh
step() { echo "$(date +%s.%N) $*" >>"$work/steps.txt"; }
fail() {
  step "failed: $*"
  echo "session failed: $*" >&2
  exit 1
}

wine10_setup || fail "no client, display or Wine server"
WINEDEBUG=+uiautomation wine /opt/turing/turing-maschine.exe 2>"$work/trace.txt" &
program=$!
find_window || fail "no window captioned \"$title\""
step "shown"
sleep 1
client() { wine "$work/uia_client.exe" "$@"; }
client tree "$title" >"$work/tree.txt" 2>/dev/null || fail "the client could not read the tree"

client watch "$title" 60 >"$work/events.txt" 2>/dev/null &
watcher=$!
for _ in $(seq 100); do grep -q '^ready' "$work/events.txt" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready' "$work/events.txt" || fail "the client registered no handler"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.5

key() {
  echo "$(date +%s.%N) $1" >>"$work/keys.txt"
  xdotool key --window "$window" "$1"
}
last_focus() { grep ' focus ' "$work/events.txt" | tail -n 1 | sed 's/.* name="\(.*\)"$/\1/'; }
# Tab until the focus event names `name`, at most one round of the window's controls.
focus_on() {
  for _ in $(seq 12); do
    [ "$(last_focus)" = "$1" ] && return 0
    key Tab
    sleep 0.4
  done
  [ "$(last_focus)" = "$1" ]
}

# Once round the controls with Tab, then onto the start button.
for _ in $(seq 9); do
  key Tab
  sleep 0.4
done
focus_on "Maschine starten" || fail "Tab never reached \"Maschine starten\""
step "start"
key space
# A periodic read-out falls due 10 s after the start's announcement; the user acts from 8.5 s to
# 13 s (Shift, which changes nothing), so that none may come before 15 s; then one comes.
sleep 8.5
for _ in $(seq 10); do
  key shift
  sleep 0.5
done
step "quiet"
sleep 5
focus_on "Maschine stoppen" || fail "Tab never reached \"Maschine stoppen\""
step "stop"
key space
sleep 2
client tree "$title" >"$work/tree_after.txt" 2>/dev/null
focus_on "Zurücksetzen" || fail "Tab never reached \"Zurücksetzen\""
step "reset"
key space
sleep 2
step "end"

kill "$watcher" 2>/dev/null
WINEDEBUG=-all wine taskkill /im turing-maschine.exe >/dev/null 2>&1
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && step "the program did not end"
wineserver -k 2>/dev/null
exit 0
