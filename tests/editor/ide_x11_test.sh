#!/usr/bin/env bash
# The IDE on a real X display: starts a virtual X server, opens samples/forms.apt in the sdl2 back
# end, double-clicks "Global Declarations" (it opens), presses Down, Down and Page Down, drags the
# vertical thumb back up, all through X (xdotool), and compares the host window's pixels with the
# headless screen of the same input, replayed.
# Usage: ide_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT
set -u
ide=${1:?usage: ide_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT}
app=${2:?usage: ide_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT}
source "$(dirname "$0")/../display/xvfb.sh"
xvfb_start xdotool import compare
export FORMIDEX_WININI="$work/win.ini"

xvfb_start_ide "$ide" "$app"
sleep 1

# "Global Declarations" is the fourth row of the maximised main view.
xdotool mousemove --window "$wid" 110 98
sleep 0.2
xdotool click --repeat 2 --delay 80 1
sleep 0.5
for k in Down Down Next; do
  xdotool key "$k"
  sleep 0.2
done
# After Page Down the thumb stands at the bottom of the view's bar; it is dragged back up.
xdotool mousemove --window "$wid" 756 529
sleep 0.2
xdotool mousedown 1
for i in 1 2 3 4 5 6; do
  xdotool mousemove --window "$wid" 756 $((529 - i * 50))
  sleep 0.05
done
xdotool mouseup 1
sleep 1
import -window "$wid" "$work/host.png" || fail "the host window could not be captured"
kill "$ipid"
wait "$ipid" 2>/dev/null
dpid=""
grep -q "^K 34 1" "$work/input.log" || fail "Page Down did not reach the IDE"

FORMIDEX_DISPLAY=headless FORMIDEX_SCREEN=1024x768 "$ide" --replay "$work/input.log" \
  --screenshot "$work/replay.png" --exit-after 100 "$app" >"$work/replay.log" 2>&1 ||
  fail "the headless replay failed"
# The drag really moved the view: the replay's picture differs from one without the drag.
grep -v "^M 51[234] 756" "$work/input.log" >"$work/nodrag.log"
FORMIDEX_DISPLAY=headless FORMIDEX_SCREEN=1024x768 "$ide" --replay "$work/nodrag.log" \
  --screenshot "$work/nodrag.png" --exit-after 100 "$app" >/dev/null 2>&1 ||
  fail "the headless replay without the drag failed"
moved=$(compare -metric AE "$work/nodrag.png" "$work/replay.png" null: 2>&1)
[ "$moved" != "0" ] || fail "dragging the thumb changed nothing"
diff=$(compare -metric AE "$work/host.png" "$work/replay.png" null: 2>&1)
[ "$diff" = "0" ] || fail "host window and headless screen differ in $diff pixels"
echo "fdxide on X: open, double click, keys, thumb drag and pixels agree"
