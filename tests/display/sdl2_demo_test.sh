#!/usr/bin/env bash
# The SDL2 back end for real: starts a virtual X display, runs windemo in the sdl2 back end,
# drags its main window by the caption and presses a key through X (xdotool), checks in the
# demo's log that the window moved and the key reached the focus window (the child), then
# compares the host window's pixels with the headless screen of the same input, replayed.
# Usage: sdl2_demo_test.sh PATH-TO-WINDEMO
set -u
demo=${1:?usage: sdl2_demo_test.sh PATH-TO-WINDEMO}
source "$(dirname "$0")/xvfb.sh"

wait_for() {   # wait_for FILE TEXT: up to 10 s for a line in the demo's log
  for _ in $(seq 100); do grep -qx "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

FORMIDEX_DISPLAY=sdl2 FORMIDEX_SCREEN=1024x768 "$demo" --log "$work/live.log" \
  --input-log "$work/input.log" --exit-after 60000 >"$work/demo.log" 2>&1 &
dpid=$!
ppid_=$dpid
wait_for "$work/live.log" "ready sdl2" || fail "the demo did not start in the sdl2 back end"
wid=$(xdotool search --name '^Formidex$' 2>/dev/null | head -1)
[ -n "$wid" ] || fail "the demo's host window was not found"

# A real drag of the main window's caption: from (180, 72) by (50, 40), in the host window's
# coordinates (those of the demo's screen).
xdotool mousemove --window "$wid" 180 72
sleep 0.2
xdotool mousedown 1
for i in 1 2 3 4 5; do
  xdotool mousemove --window "$wid" $((180 + i * 10)) $((72 + i * 8))
  sleep 0.05
done
xdotool mouseup 1
wait_for "$work/live.log" "move main 110 100" || fail "the main window did not move"

# A real key press: the child window has the focus.
xdotool key w
wait_for "$work/live.log" "char 119 child" || fail "the key did not reach the focus window"
grep -qx "key 87 child" "$work/live.log" || fail "no WM_KEYDOWN for the key"
sleep 1
import -window "$wid" "$work/host.png" || fail "the host window could not be captured"
kill "$dpid"
wait "$dpid" 2>/dev/null
ppid_=""

# The same input on the headless screen gives the same picture.
FORMIDEX_DISPLAY=headless FORMIDEX_SCREEN=1024x768 "$demo" --replay "$work/input.log" \
  --screenshot "$work/replay.png" --exit-after 100 --log "$work/replay.log" >/dev/null ||
  fail "the headless replay failed"
grep -qx "move main 110 100" "$work/replay.log" || fail "the replay did not move the window"
diff=$(compare -metric AE "$work/host.png" "$work/replay.png" null: 2>&1)
[ "$diff" = "0" ] || fail "host window and headless screen differ in $diff pixels"
echo "sdl2 back end: drag, key and pixels agree"
