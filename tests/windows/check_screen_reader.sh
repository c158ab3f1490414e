#!/usr/bin/env bash
# What a Windows screen reader gets of the program, from outside: the program's folder run under
# Wine 10 in a Debian 13 root (tools/windows/trixie_root.sh), driven with real keys, and read by
# our UI Automation client from another process, as NVDA, JAWS and Narrator read it; then
# judged by judge_screen_reader.py. Wine 10 hands a client focus and live-region events; the
# rest (name changes, notifications) only shows in its +uiautomation trace of the program.
# Usage: check_screen_reader.sh PROGRAM_FOLDER [KEEP_DIR]
# With KEEP_DIR the session's files are left there. Needs root (sudo when not root).
set -u
here=$(cd "$(dirname "$0")" && pwd)
folder=$(cd "$1" && pwd)
work=$(mktemp -d)
cleanup() {
  if [ -n "${2:-}" ]; then
    mkdir -p "$2" && cp -r "$work"/. "$2"/
  fi
  rm -rf "$work"
}
trap 'cleanup "$@"' EXIT

started=$SECONDS
bash "$here/wine10_session.sh" screen_reader_session.sh "$folder" "$work" ||
  { cat "$work/steps.txt" 2>/dev/null; exit 1; }
echo "the session took $((SECONDS - started)) s"
/usr/bin/python3 "$here/judge_screen_reader.py" "$work"
