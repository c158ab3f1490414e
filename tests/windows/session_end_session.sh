#!/usr/bin/env bash
# Inside the Debian 13 root (see check_session_end.sh): ten times, the Windows program under
# Wine 10 runs the machine at full speed (1 ms a tick, 2147483647 steps a tick) for a second,
# then the Windows session ends (`wineboot --end-session`, as at logoff or shutdown). Writes
# "LAUNCH STATUS MILLISECONDS STEPS" a line to /work/ends.txt: STATUS as the shell saw the
# program end, or "killed" where it had not ended 5 s after the session did; STEPS the step
# counter as our UI Automation client read it just before the session ended.
set -u
source /src/wine10_setup.sh
wine10_setup || exit 1
for launch in $(seq 10); do
  wine /opt/turing/turing-maschine.exe >/dev/null 2>&1 &
  program=$!
  find_window || exit 1
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 0.3
  # From "Maschine starten" to the steps per tick, the most of them, and back; then Start.
  for key in Tab Tab Tab ctrl+a; do xdotool key --window "$window" "$key"; sleep 0.1; done
  xdotool type --window "$window" 2147483647
  for key in shift+Tab shift+Tab shift+Tab; do xdotool key --window "$window" "$key"; sleep 0.1; done
  xdotool key --window "$window" space
  sleep 1
  steps=$(wine /work/uia_client.exe tree "$title" 2>/dev/null |
    sed -n 's/.* name="Schritte: \([0-9]*\), .*/\1/p' | head -n 1)
  started=$(date +%s%N)
  wine wineboot --end-session >/dev/null 2>&1 &
  ending=$!
  for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$program" 2>/dev/null; then
    kill -9 "$program" 2>/dev/null
    wait "$program" 2>/dev/null
    echo "$launch killed $((($(date +%s%N) - started) / 1000000)) ${steps:-0}" >>/work/ends.txt
  else
    wait "$program"
    echo "$launch $? $((($(date +%s%N) - started) / 1000000)) ${steps:-0}" >>/work/ends.txt
  fi
  wait "$ending"
done
wineserver -k 2>/dev/null
exit 0
