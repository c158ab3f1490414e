#!/usr/bin/env bash
# Runs SESSION (a script of this folder) inside the Debian 13 root with Wine 10 that
# tools/windows/trixie_root.sh makes (and reuses), one session at a time: the program's folder
# at /opt/turing, this folder at /src, and WORK at /work for what the session writes.
# Needs root (sudo when not root). Usage: wine10_session.sh SESSION PROGRAM_FOLDER WORK
set -u
here=$(cd "$(dirname "$0")" && pwd)
tools=$here/../../tools/windows
session=$1
folder=$(cd "$2" && pwd)
work=$(cd "$3" && pwd)
root=$("$tools/trixie_root.sh") || { echo "FAIL: no Debian 13 root"; exit 1; }
# One session at a time: they share the root's Wine prefix. A session that hangs is ended, with
# all it started, after 5 minutes.
exec flock -w 600 "$root.lock" timeout --kill-after=10 300 "$tools/trixie_run.sh" "$root" \
  "$folder:/opt/turing" "$here:/src" "$work:/work:rw" -- bash "/src/$session"
