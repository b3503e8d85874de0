#!/usr/bin/env bash
# The debugger on a real X display: opens samples/debug.apt in the sdl2 back end, finds the loop's
# "Set i = i + 1" (Ctrl+F), sets a breakpoint on it (F9) and runs (F7), all through X (xdotool):
# the Debug dialog comes up stopped there; Step twice goes on into the called function, Eval of
# "i" fills the result; Continue stops at the breakpoint next time round, and once the loop is
# done the run ends, which takes the dialog away. The screens
# along the way are kept when KEEP_SHOTS names a folder.
# Usage: debug_x11_test.sh PATH-TO-FDXIDE PATH-TO-DEBUG.APT
set -u
ide=${1:?usage: debug_x11_test.sh PATH-TO-FDXIDE PATH-TO-DEBUG.APT}
app=${2:?usage: debug_x11_test.sh PATH-TO-FDXIDE PATH-TO-DEBUG.APT}
source "$(dirname "$0")/../display/xvfb.sh"
xvfb_start xdotool import convert
export FORMIDEX_WININI="$work/win.ini"
cp "$app" "$work/debug.apt"

xvfb_start_ide "$ide" "$work/debug.apt"
sleep 1.5
key() {
  xdotool key "$@"
  sleep 1
}

key ctrl+f
xdotool type --delay 50 "i = i + 1"
sleep 0.5
key Return
key Escape
key F9
shot breakpoint
key F7
shot stopped
key alt+s
key alt+s
shot stepped
# The evaluation edit, then Eval (Alt+E).
xdotool mousemove --window "$wid" 360 215 click 1
sleep 0.5
xdotool type --delay 50 "i"
sleep 0.5
key alt+e
shot evaluated
# The loop comes round to the breakpoint twice more.
key alt+c
shot again
key alt+c
key alt+c
sleep 1
shot ended
kill "$ipid"
wait "$ipid" 2>/dev/null
dpid=""
[ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$KEEP_SHOTS"/
grep -q "^K 120 1" "$work/input.log" || fail "F9 did not reach the IDE"
grep -q "^K 118 1" "$work/input.log" || fail "F7 did not reach the IDE"
grep -qi "error\|fault" "$work/ide.log" && fail "the IDE reported a fault"
pixel() { convert "$work/$1.png" -format "%[pixel:p{$2}]" info:; }
# Dark pixels in a rectangle (WxH+X+Y): 1 when it holds text.
inked() { convert "$work/$1.png" -crop "$2" +repage -colorspace gray -threshold 50% -format "%[fx:minima.r<0.5]" info:; }
# The breakpoint's line in the break colour (red by default) once the selection has left it.
[ "$(convert "$work/stepped.png" -fill black +opaque "srgb(255,0,0)" -format "%[fx:maxima.r>0.5]" info:)" = 1 ] ||
  fail "F9 did not show a breakpoint in the break colour"
[ "$(pixel stopped 530,72)" = "srgb(0,0,128)" ] || fail "F7 did not stop at the breakpoint with the Debug dialog"
[ "$(pixel stepped 530,72)" = "srgb(0,0,128)" ] || fail "Step did not stop again"
[ "$(inked stepped 370x14+170+246)" = 0 ] || fail "the result showed text before Eval"
[ "$(inked evaluated 370x14+170+246)" = 1 ] || fail "Eval did not show a result"
[ "$(pixel again 530,72)" = "srgb(0,0,128)" ] || fail "Continue did not stop at the breakpoint next time round"
[ "$(pixel ended 530,72)" = "srgb(0,0,128)" ] && fail "the end of the run left the Debug dialog on the screen"
echo "fdxide on X: F9 and F7 stop at the breakpoint, Step goes on, Eval shows its result, the run ends"
