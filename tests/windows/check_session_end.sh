#!/usr/bin/env bash
# The end of a Windows session after a full-speed run: ten launches of the program's folder
# under Wine 10 (session_end_session.sh), each must end by itself with status 0 when the session
# ends. (Debian 12's Wine 8 keeps any program that has started Direct3D, as Qt's windows
# platform does for each window, and then ended a thread, until it kills it: a Wine fault.)
# Usage: check_session_end.sh PROGRAM_FOLDER. Needs root (sudo when not root).
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$here/wine10_session.sh" session_end_session.sh "$1" "$work" || exit 1
# Cleanly, and after a run at full speed: a million steps and more in its second.
clean=$(awk '$2 == 0 && $4 >= 1000000' "$work/ends.txt" | wc -l)
awk '{print "  launch " $1 ": status " $2 " after " $3 " ms, " $4 " steps run"}' "$work/ends.txt"
if [ "$clean" -eq 10 ]; then
  echo "ok: the session's end after a full-speed run ended the program with status 0, 10 of 10"
else
  echo "FAIL: the session's end after a full-speed run ended the program cleanly $clean of 10"
  exit 1
fi
