#!/usr/bin/env bash
# Compile and User Mode on a real X display: opens samples/forms.apt in the sdl2 back end, presses
# F8 (compile) and F7 (user mode) through X (xdotool): the application's forms come up in run
# mode in place of their design windows; F7 again, in the frame, ends the run and the design window
# is back. The
# screens along the way are kept when KEEP_SHOTS names a folder.
# Usage: run_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT
set -u
ide=${1:?usage: run_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT}
app=${2:?usage: run_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT}
source "$(dirname "$0")/../display/xvfb.sh"
xvfb_start xdotool import convert
export FORMIDEX_WININI="$work/win.ini"
cp "$app" "$work/forms.apt"

xvfb_start_ide "$ide" "$work/forms.apt"
sleep 1.5
key() {
  xdotool key "$1"
  sleep 1.5
}

shot design
key F8
shot compiled
key F7
shot running
# The running form has the keyboard; a click on the frame's caption brings the IDE's keys back.
xdotool mousemove --window "$wid" 600 12 click 1
sleep 0.5
key F7
shot ended
kill "$ipid"
wait "$ipid" 2>/dev/null
dpid=""
[ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$KEEP_SHOTS"/
grep -q "^K 119 1" "$work/input.log" || fail "F8 did not reach the IDE"
grep -q "^K 118 1" "$work/input.log" || fail "F7 did not reach the IDE"
grep -qi "error\|fault" "$work/ide.log" && fail "the IDE reported a fault"
# The caption of the running orders form (made last, so active), navy while it runs; the top of
# the screen white again after the run.
pixel() { convert "$work/$1.png" -format "%[pixel:p{$2}]" info:; }
[ "$(pixel running 300,157)" = "srgb(0,0,128)" ] || fail "F7 did not bring up the running form"
[ "$(pixel ended 300,84)" = "srgb(255,255,255)" ] || fail "F7 again left the running form on the screen"
# The design window's grid: dots below the outline view before and after the run, none while the
# form runs over them.
grid() { convert "$work/$1.png" -crop 680x30+200+585 +repage -colorspace gray -format "%[fx:mean<1]" info:; }
[ "$(grid compiled)" = 1 ] || fail "no design window after the compile"
[ "$(grid running)" = 0 ] || fail "the design window stayed while the form runs"
[ "$(grid ended)" = 1 ] || fail "the design window did not come back after the run"
echo "fdxide on X: F8 compiles, F7 runs the form and F7 again brings the design window back"
