# Shared by the scripts that drive programs under a real X server: a scratch folder ($work), a
# virtual display started on a free number (DISPLAY set, $xpid), cleanup of both and of the
# program under test ($dpid) on exit, fail, which prints the logs of $work and exits, and
# wait_for, which waits for a line in a log.
# Sourced, not run; the caller lists the tools it needs: xvfb_start TOOL...
work=$(mktemp -d)
xpid=""
dpid=""
xvfb_cleanup() {
  [ -n "$dpid" ] && kill "$dpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap xvfb_cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
  exit 1
}
xvfb_start() {
  local tool n disp=""
  for tool in Xvfb "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh installs it)"
  done
  # A number that looked free may be taken by another server starting at the same time: ours
  # must be the one alive behind the socket, else the next number is tried.
  for n in $(seq 91 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xpid=$!
    for _ in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xpid" 2>/dev/null || break
      sleep 0.1
    done
    sleep 0.2
    if kill -0 "$xpid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then disp=$n; break; fi
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    xpid=""
  done
  [ -n "$disp" ] || fail "Xvfb did not start on a free display number"
  export DISPLAY=":$disp"
  unset WAYLAND_DISPLAY
  # Under the sanitizer build the host's display libraries (D-Bus, the X drivers SDL loads) keep
  # memory to the end of the process: leak checking is left to the headless runs of the tests.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
}

xvfb_find_window() {   # xvfb_find_window PATTERN WHAT: up to 10 s for a host window named so, in $wid
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$wid" ] && return 0
    sleep 0.1
  done
  fail "$2 was not found"
}

# xvfb_wait_ready LOG: up to 30 s for the program with the input log LOG to have ended its
# start-up (the log's "R" line). Input that comes before may reach windows start-up is still
# making, or a logo that goes away.
xvfb_wait_ready() {
  for _ in $(seq 300); do
    grep -q '^R ' "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the program did not end its start-up"
}

# xvfb_start_ide IDE FILE: the IDE on the sdl2 back end at 1024x768 with its input logged, its
# host window in $wid, once its start-up is over; shot NAME keeps a picture of that window as
# $work/NAME.png.
xvfb_start_ide() {
  FORMIDEX_DISPLAY=sdl2 FORMIDEX_SCREEN=1024x768 "$1" --input-log "$work/input.log" \
    --exit-after 60000 "$2" >"$work/ide.log" 2>&1 &
  ipid=$!
  dpid=$ipid
  xvfb_find_window '^Formidex' "the IDE's host window"
  xvfb_wait_ready "$work/input.log"
}
shot() { import -window "$wid" "$work/$1.png" || fail "the host window could not be captured ($1)"; }

# xvfb_start_exec40 EXEC40 SIZE APP ARG...: the run-time engine on the sdl2 back end at SIZE
# (WxH) running APP with its output in $work/run.log and its host window in $wid; then
# shot NAME keeps a picture of that window in $shots when that names a folder.
xvfb_start_exec40() {
  FORMIDEX_DISPLAY=sdl2 FORMIDEX_SCREEN="$2" "$1" "${@:3}" >"$work/run.log" 2>&1 &
  dpid=$!
  xvfb_find_window '^Formidex$' "fdxexec40's host window"
  shot() { [ -n "$shots" ] && import -window "$wid" "$shots/$1.png"; }
}

# xvfb_click X Y [PAUSE]: a press and release at that place of the host window $wid, then a pause
# of PAUSE seconds (0.5) so that the program has taken it (and a next click is no double click).
xvfb_click() {
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep "${3:-0.5}"
}

wait_for() {   # wait_for FILE TEXT: up to 10 s for the line TEXT in FILE
  for _ in $(seq 100); do grep -qx "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
