# Shared by the sessions inside the Debian 13 root; source it. Builds our UI Automation client
# into /work, starts a display of its own (on the first free number) and one Wine server, in
# the root's Wine prefix (made the first time); and find_window waits for the program's window.
# Returns non-zero where one of them could not be had.
title="Turing-Maschine: Fleißiger Biber"
export WINEPREFIX=/root/wineprefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all

wine10_setup() {
  x86_64-w64-mingw32-g++-posix -std=c++17 -O1 -Wall -Wextra -Werror -static /src/uia_client.cpp \
    -o /work/uia_client.exe -lole32 -loleaut32 -luuid -lshell32 || return 1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>/work/display 2>/dev/null &
  for _ in $(seq 100); do [ -s /work/display ] && break; sleep 0.1; done
  [ -s /work/display ] || return 1
  export DISPLAY=":$(head -n 1 /work/display)"
  [ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1
}

# Sets $window to the program's window, waiting for it up to 30 s; non-zero if none came.
find_window() {
  window=""
  for _ in $(seq 300); do
    window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}
