#!/usr/bin/env bash
# The window never moves itself once it is on screen, and keeps every move it did not ask for:
# under a real window manager (openbox on Xvfb), idle and with every core busy,
# - 20 launches, their windows open side by side: each frame stands, the moment its window is
#   first seen, where it stands 5 s on;
# - moves by another program (xdotool windowmove) at 0.1, 0.2, 0.5 and 1 s after the window
#   appears, a drag of the title bar at the same moments, and a move by the window manager's
#   keyboard binding early on: each kept 4 s later.
# Usage: check_placement_kept.sh PROGRAM. Exits 77 when a tool is missing.
set -u
source "$(dirname "$0")/../support/display.sh"
program=$1
for tool in Xvfb openbox xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: the check needs $tool"; exit 77; }
done
launches=${PLACEMENT_LAUNCHES:-20}
work=$(mktemp -d)
busy=()
cleanup() {
  [ ${#busy[@]} -gt 0 ] && kill "${busy[@]}" 2>/dev/null
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_display "$work" 1280x1024
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work
# Openbox's own configuration, with one binding more: Alt+F7 moves the window with the keys.
mkdir -p "$work/config/openbox"
sed 's|<keyboard>|<keyboard><keybind key="A-F7"><action name="Move"/></keybind>|' \
  /etc/xdg/openbox/rc.xml >"$work/config/openbox/rc.xml"
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
unset QT_QPA_PLATFORM

# The frame's top-left corner "x,y", or nothing before the window manager has framed it.
frame() {
  local x y left top
  x=$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{print $4}')
  y=$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left Y/{print $4}')
  read -r left _ top _ < <(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' |
    tr -d ',')
  [ -n "$x" ] && [ -n "${top:-}" ] && echo "$((x - left)),$((y - top))"
}
# The client area's top-left corner "x,y".
client() {
  xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x "," y}'
}
# Starts the program; sets $pid and $window once the window is on screen (mapped and framed).
launch() {
  "$program" >/dev/null 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name "Fleißiger Biber" 2>/dev/null |
      head -n 1)
    [ -n "$window" ] && [ -n "$(frame "$window")" ] && return 0
    sleep 0.02
  done
  return 1
}
finish() {
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The launches overlap: each window stays open while the next ones start, and all are looked at
# again 5 s after the last appeared (at least 5 s after each appeared).
stays() {
  local how=$1 i kept=0 pids=() windows=() firsts=() last
  for i in $(seq "$launches"); do
    if launch; then
      pids+=("$pid")
      windows+=("$window")
      firsts+=("$(frame "$window")")
    else
      fail "launch $i ($how): no window"
    fi
    pid=""
  done
  sleep 5
  for i in "${!windows[@]}"; do
    last=$(frame "${windows[$i]}")
    if near "${firsts[$i]}" "$last" 1; then kept=$((kept + 1)); else
      fail "launch $((i + 1)) ($how): first seen at ${firsts[$i]}, 5 s later at $last"
    fi
  done
  kill "${pids[@]}" 2>/dev/null
  wait "${pids[@]}" 2>/dev/null
  echo "$how: the frame stayed where it first showed in $kept of $launches launches"
}

moves() {
  local how=$1 at before after wanted
  for at in 0.1 0.2 0.5 1; do
    # Another program's move.
    launch || { fail "no window ($how)"; continue; }
    sleep "$at"
    xdotool windowmove "$window" 100 150  # the client area's corner
    sleep 4
    after=$(client "$window")
    near "$after" "100,150" 3 || fail "$how: a move to 100,150 at $at s ended at $after"
    finish
    # A drag of the title bar, 150 px right and 80 down.
    launch || { fail "no window ($how)"; continue; }
    sleep "$at"
    before=$(frame "$window")
    # A person's drag: press, a pause, two steps, a pause, release.
    xdotool mousemove --sync $((${before%,*} + 120)) $((${before#*,} + 8))
    xdotool mousedown 1
    sleep 0.15
    xdotool mousemove_relative --sync 75 40
    sleep 0.05
    xdotool mousemove_relative --sync 75 40
    sleep 0.15
    xdotool mouseup 1
    sleep 4
    after=$(frame "$window")
    wanted="$((${before%,*} + 150)),$((${before#*,} + 80))"
    near "$after" "$wanted" 3 || fail "$how: a drag at $at s from $before to $wanted ended at $after"
    finish
  done
  # The window manager's keyboard move, early: Alt+F7, then Right and Down ten times each.
  launch || { fail "no window ($how)"; return; }
  sleep 0.2
  before=$(frame "$window")
  xdotool key --window "$window" alt+F7
  for _ in $(seq 10); do xdotool key Right Down; done
  xdotool key Return
  sleep 4
  after=$(frame "$window")
  [ "$after" != "$before" ] || fail "$how: the keyboard move did not move the window"
  sleep 1
  near "$(frame "$window")" "$after" 1 || fail "$how: the keyboard move was undone"
  finish
  echo "$how: moves at 0.1, 0.2, 0.5 and 1 s and a keyboard move checked"
}

stays idle
moves idle
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
done
stays "every core busy"
moves "every core busy"
kill "${busy[@]}" 2>/dev/null
busy=()
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "ok: the window never moved itself and kept every move"
