# Shared by the checks that run a program on a display of their own. Source it.

# start_display WORK [SCREEN]: starts Xvfb (SCREEN as WIDTHxHEIGHT, 1280x1024 unless given) and
# exports DISPLAY; the server's process is $xvfb.
start_display() {
  local work=$1 screen=${2:-1280x1024}
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# find_window PATTERN [SECONDS]: prints the first window whose name matches PATTERN, waiting
# for it up to SECONDS (30 unless given); prints nothing if none comes.
find_window() {
  local pattern=$1 tenths=$((${2:-30} * 10)) window=""
  for _ in $(seq "$tenths"); do
    window=$(xdotool search --name "$pattern" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}

# near A B TOLERANCE: whether two places "x,y" lie within TOLERANCE pixels of each other.
near() {
  local dx=$((${1%,*} - ${2%,*})) dy=$((${1#*,} - ${2#*,}))
  [ ${dx#-} -le "$3" ] && [ ${dy#-} -le "$3" ]
}
