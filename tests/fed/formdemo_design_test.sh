#!/usr/bin/env bash
# The designer for real: formdemo shows the control gallery in design mode (--design) in the
# sdl2 back end on a virtual X display and logs each selection and each object moved or sized.
# With xdotool: a click selects the OK button, a drag moves it by whole grid steps, a drag on
# its bottom-right handle sizes it (each written back into the item), a Shift+click adds the
# Cancel button, a Ctrl+right drag draws the rubber band's outline up to its right edge.
# Usage: formdemo_design_test.sh PATH-TO-FORMDEMO SAMPLES-DIR
set -u
demo=${1:?usage: formdemo_design_test.sh PATH-TO-FORMDEMO SAMPLES-DIR}
samples=${2:?usage: formdemo_design_test.sh PATH-TO-FORMDEMO SAMPLES-DIR}
source "$(dirname "$0")/../display/xvfb.sh"
xvfb_start xdotool import convert

cd "$samples" || fail "no samples folder"
FORMIDEX_DISPLAY=sdl2 FORMIDEX_SCREEN=1024x768 "$demo" gallery.apt --design --log "$work/live.log" \
  --exit-after 60000 >"$work/out.log" 2>"$work/demo.log" &
dpid=$!
wait_for "$work/live.log" "ready sdl2" || fail "formdemo did not start in the sdl2 back end"
xvfb_find_window '^Formidex$' "the host window"
sleep 0.5

# wait_re FILE REGEX: up to 10 s for a line matching REGEX in FILE.
wait_re() {
  for _ in $(seq 100); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

# The last "moved pbOk" line's rectangle in screen coordinates, into L T R B.
last_rect() {
  read -r L T R B < <(grep "^moved pbOk " "$work/live.log" | tail -1 | cut -d' ' -f3-)
  [ -n "${B:-}" ] || fail "$1: the OK button was not reported moved"
}

# The gallery form's two-line menu bar moves its controls down.
bar=37
# A click on the OK button selects it alone.
xdotool mousemove --window "$wid" 66 $((166 + bar)) click 1
wait_re "$work/live.log" "^selection pbOk$" || fail "the click did not select the OK button"

sleep 0.8   # past the double-click time
# A drag moves it: the log reports the new place, by whole grid steps from the old one.
xdotool mousemove --window "$wid" 66 $((166 + bar)) mousedown 1 sleep 0.5 mousemove --window "$wid" 90 $((180 + bar)) \
  sleep 0.3 mousemove --window "$wid" 107 $((191 + bar)) sleep 0.3 mouseup 1
wait_re "$work/live.log" "^moved pbOk " || fail "the drag did not move the OK button"
last_rect "drag"
w0=$((R - L)) h0=$((B - T))
[ "$L" -gt 40 ] || fail "the OK button did not move right (left edge $L)"
[ "$T" -gt $((165 + bar)) ] || fail "the OK button did not move down (top edge $T)"
# The designer wrote the new place back into the item: Left is no longer the sample's 0.2".
wait_re "$work/live.log" "^wrote pbOk " || fail "the move was not written back"
read -r _ _ left top width height < <(grep "^wrote pbOk " "$work/live.log" | tail -1)
[ "$left" != '0.2"' ] || fail "the OK button's Left stayed 0.2\" after the move"

sleep 0.8
# The bottom-right handle (6 x 6, its top-left 2 pixels inside the corner) sizes it.
hx=$((R + 1)) hy=$((B + 1))
xdotool mousemove --window "$wid" $hx $hy mousedown 1 sleep 0.5 mousemove --window "$wid" $((hx + 20)) $((hy + 5)) \
  sleep 0.3 mousemove --window "$wid" $((hx + 40)) $((hy + 12)) sleep 0.3 mouseup 1
sleep 0.8
last_rect "handle drag"
[ $((R - L)) -gt "$w0" ] || fail "the handle drag did not widen the OK button ($w0 -> $((R - L)))"
[ $((B - T)) -gt "$h0" ] || fail "the handle drag did not heighten the OK button ($h0 -> $((B - T)))"
read -r _ _ left2 top2 width2 height2 < <(grep "^wrote pbOk " "$work/live.log" | tail -1)
[ "$left2" = "$left" ] || fail "sizing at the bottom-right handle changed Left ($left -> $left2)"
[ "$width2" != "$width" ] || fail "sizing did not write a new Width ($width)"

sleep 0.8
# Shift+click on Cancel adds it to the selection.
xdotool keydown shift mousemove --window "$wid" 155 $((166 + bar)) click 1 keyup shift
wait_re "$work/live.log" "^selection \(pbOk pbCancel\|pbCancel pbOk\)$" ||
  fail "the Shift+click did not add the Cancel button"

# pixel X Y: the host window's pixel at a point, as ImageMagick names it.
pixel() {
  import -window "$wid" "$work/band.png" 2>/dev/null || fail "the host window could not be captured"
  convert "$work/band.png" -format "%[pixel:p{$1,$2}]" info:
}
# A Ctrl+right drag on the empty part of the three-dimensional form draws the rubber band's
# inverted outline; it includes the band's right edge, the column under the pointer.
sleep 0.8
xdotool mousemove --window "$wid" 921 130
sleep 0.3
edge0=$(pixel 920 130) out0=$(pixel 922 130)
xdotool keydown ctrl mousemove --window "$wid" 870 110 mousedown 3 sleep 0.3 mousemove --window "$wid" 900 140 \
  sleep 0.3 mousemove --window "$wid" 920 150
sleep 0.5
edge1=$(pixel 920 130) out1=$(pixel 922 130)
xdotool mouseup 3 keyup ctrl
[ "$edge1" != "$edge0" ] || fail "the rubber band's outline left its right edge untouched ($edge0)"
[ "$out1" = "$out0" ] || fail "the rubber band's outline reached past its right edge ($out0 -> $out1)"

xdotool mousemove --window "$wid" 500 600
sleep 0.3
import -window root "$work/design.png" 2>/dev/null && cp "$work/design.png" /tmp/formdemo_design.png
echo "formdemo: design-mode selection, moving and sizing as expected"
