#!/usr/bin/env bash
# The window opens centred by its frame, launch after launch: the program started 30 times under
# a real window manager (openbox on Xvfb) with the machine idle, then 30 times with every core
# busy. Each time the frame's top-left corner (the client's place less the frame extents the
# window manager sets) must stand at the centre for the outer size, and still stand there a
# moment later.
# Usage: check_centred.sh PROGRAM. Exits 77 when a tool is missing.
set -u
source "$(dirname "$0")/../support/display.sh"
program=$1
for tool in Xvfb openbox xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: the check needs $tool"; exit 77; }
done
launches=${CENTRED_LAUNCHES:-30}
screen=${CENTRED_SCREEN:-1280x1024}  # and QT_SCALE_FACTOR, where set, reaches the program
screen_width=${screen%x*}
screen_height=${screen#*x}
# A window scaled by a whole factor stands on whole logical pixels: its centre is kept to within
# one logical pixel less one physical pixel.
slack=$((${QT_SCALE_FACTOR:-1} - 1))
work=$(mktemp -d)
busy=()
cleanup() {
  [ ${#busy[@]} -gt 0 ] && kill "${busy[@]}" 2>/dev/null
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_display "$work" "$screen"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
unset QT_QPA_PLATFORM

# The frame's top-left corner and where it belongs, "x,y x,y", or nothing if not known yet.
place() {
  local window=$1 x y left right top bottom
  x=$(xwininfo -id "$window" 2>/dev/null | awk '/Absolute upper-left X/{print $4}')
  y=$(xwininfo -id "$window" 2>/dev/null | awk '/Absolute upper-left Y/{print $4}')
  read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null |
    sed -n 's/.*= //p' | tr -d ',')
  [ -n "$x" ] && [ -n "${bottom:-}" ] || return 0
  local width height
  width=$(xwininfo -id "$window" | awk '/Width:/{print $2}')
  height=$(xwininfo -id "$window" | awk '/Height:/{print $2}')
  echo "$((x - left)),$((y - top))" \
    "$(((screen_width - width - left - right) / 2)),$(((screen_height - height - top - bottom) / 2))"
}

failures=0
launch_all() {
  local how=$1 i
  for i in $(seq "$launches"); do
    "$program" >/dev/null 2>"$work/program.log" &
    local pid=$! window="" found=""
    for _ in $(seq 150); do
      window=$(xdotool search --pid "$pid" --name "Fleißiger Biber" 2>/dev/null | head -n 1)
      [ -n "$window" ] && break
      sleep 0.1
    done
    local deadline=$((SECONDS + 6)) now=""
    while [ -n "$window" ] && [ $SECONDS -lt $deadline ]; do
      now=$(place "$window")
      if [ -n "$now" ] && near "${now% *}" "${now#* }" "$slack"; then
        sleep 0.3
        [ "$(place "$window")" = "$now" ] && { found=$now; break; }
      fi
      sleep 0.1
    done
    if [ -z "$found" ]; then
      echo "launch $i ($how): the frame stands at ${now% *}, its centre is ${now#* }"
      sed 's/^/  program: /' "$work/program.log"
      failures=$((failures + 1))
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  echo "$how: $launches launches checked"
}

# Drags the window by its title bar `at` seconds after it appears, and checks that it stands
# where it was dropped 4 s later.
drag_kept() {
  local at=$1 i=$2
  "$program" >/dev/null 2>"$work/program.log" &
  local pid=$! window=""
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --pid "$pid" --name "Fleißiger Biber" 2>/dev/null |
      head -n 1)
    [ -n "$window" ] && break
    sleep 0.05
  done
  local appeared=$EPOCHREALTIME
  if [ -z "$window" ]; then
    echo "drag at $at s, launch $i: the window did not appear"
    failures=$((failures + 1))
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return
  fi
  sleep "$(awk -v a="$appeared" -v n="$EPOCHREALTIME" -v at="$at" 'BEGIN { d = at - (n - a);
    print (d > 0 ? d : 0) }')"
  local before x y top
  before=$(place "$window")
  before=${before% *}
  top=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',' |
    awk '{print $3}')
  x=$((${before%,*} + 200))
  y=$((${before#*,} + ${top:-20} / 2))
  xdotool mousemove "$x" "$y" mousedown 1
  for step in 1 2 3 4 5 6; do
    sleep 0.03
    xdotool mousemove "$((x + 20 * step))" "$((y + 15 * step))"
  done
  xdotool mouseup 1
  sleep 0.05
  local dropped kept
  dropped=$(place "$window")
  dropped=${dropped% *}
  sleep 4
  kept=$(place "$window")
  kept=${kept% *}
  if [ "$dropped" = "$before" ]; then
    echo "drag at $at s, launch $i: the window stands where it stood before the drag" \
      "($before): the drag was undone at once, or never took"
    failures=$((failures + 1))
  elif ! near "$kept" "$dropped" 3; then
    echo "drag at $at s, launch $i: dropped at $dropped, moved to $kept afterwards"
    sed 's/^/  program: /' "$work/program.log"
    failures=$((failures + 1))
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

launch_all idle
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  busy+=($!)
done
launch_all "every core busy"
kill "${busy[@]}" 2>/dev/null
busy=()

drags=${CENTRED_DRAGS:-4}
for at in 0.7 1.6; do
  for i in $(seq "$drags"); do drag_kept "$at" "$i"; done
  echo "drags at $at s: $drags launches checked"
done

if [ "$failures" -gt 0 ]; then
  echo "FAIL: $failures launches not centred or drags not kept"
  exit 1
fi
echo "the window opened centred $((2 * launches)) times; $((2 * drags)) drags were kept"
