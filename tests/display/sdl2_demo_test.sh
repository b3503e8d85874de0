#!/usr/bin/env bash
# The SDL2 back end for real: starts a virtual X display, runs windemo in the sdl2 back end,
# drags its main window by the caption and presses a key through X (xdotool), checks in the
# demo's log that the window moved and the key reached the focus window (the child), then
# compares the host window's pixels with the headless screen of the same input, replayed.
# Usage: sdl2_demo_test.sh PATH-TO-WINDEMO
set -u
demo=${1:?usage: sdl2_demo_test.sh PATH-TO-WINDEMO}
. "$(dirname "$0")/xdemo.sh"
xdemo_start_x
xdemo_run "$demo"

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
xdemo_capture

# The same input on the headless screen gives the same picture.
xdemo_replay "$demo"
grep -qx "move main 110 100" "$work/replay.log" || fail "the replay did not move the window"
xdemo_same_pixels
echo "sdl2 back end: drag, key and pixels agree"
