#!/usr/bin/env bash
# A slow run costs next to nothing: the program on Xvfb, started with real keys at 1,000 ms a
# tick, may use at most 100 ms of CPU in 10 s (its read-outs are painted at the ticks only).
# So that the keys are known to start the machine, a run at 1 ms must cost visibly more: at
# least 50 ms in 2 s, a quarter of what it costs on a loaded two-core host and far above the
# few milliseconds an idle window takes.
# Usage: check_slow_run_cpu.sh PROGRAM. Exits 77 when a tool is missing.
set -u
source "$(dirname "$0")/../support/display.sh"
program=$1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: the check needs $tool"; exit 77; }
done
work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_display "$work"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work
unset QT_QPA_PLATFORM

cpu_ms() { awk -v hz="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / hz)}' "/proc/$1/stat"; }

# run_at KEY SECONDS: starts the program, moves the delay slider with KEY (End: 1,000 ms,
# Home: 1 ms) and starts the machine from the keyboard; prints the CPU milliseconds the running
# program used in SECONDS.
run_at() {
  local key=$1 seconds=$2
  "$program" >/dev/null 2>"$work/program.log" &
  pid=$!
  local window
  window=$(find_window "Fleißiger Biber" 15)
  [ -n "$window" ] || { echo "the window did not open" >&2; echo -1; return; }
  sleep 1
  xdotool windowfocus "$window"
  sleep 0.3
  xdotool key Tab Tab "$key"  # from "Maschine starten" over "Maschine stoppen" to the slider
  sleep 0.2
  xdotool key shift+Tab shift+Tab space
  sleep 0.5
  local before
  before=$(cpu_ms "$pid")
  sleep "$seconds"
  echo $(($(cpu_ms "$pid") - before))
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=""
}

slow=$(run_at End 10)
fast=$(run_at Home 2)
echo "CPU at 1,000 ms a tick: $slow ms in 10 s; at 1 ms: $fast ms in 2 s"
if [ "$fast" -lt 50 ]; then
  echo "FAIL: the run at 1 ms cost only $fast ms: the keys did not start the machine"
  exit 1
fi
if [ "$slow" -lt 0 ] || [ "$slow" -ge 100 ]; then
  echo "FAIL: a run at 1,000 ms a tick took $slow ms of CPU in 10 s (at most 100)"
  exit 1
fi
