#!/usr/bin/env bash
# samples/events.apt in fdxexec40 under a real X server, driven as a user drives it (xdotool):
# the form lists every message its objects hear; the run is given a file that gets the same
# lines. The creation messages come first and KOM_CreateComplete after them; a name of "x" is
# refused by its KOM_Validate and keeps the focus; an accepted name hears KOM_FieldEdit; the
# click on the button that validated it, and a drag of "apple" from one list to the other (the source asked, the
# target entered and dropped on, the source told), arrive in that order; closing the form ends
# the run.
# Usage: events_test.sh PATH-TO-FDXEXEC40 SAMPLES-DIR [SCREENSHOT-DIR]
set -u
exec40=${1:?usage: events_test.sh PATH-TO-FDXEXEC40 SAMPLES-DIR [SCREENSHOT-DIR]}
samples=${2:?usage: events_test.sh PATH-TO-FDXEXEC40 SAMPLES-DIR [SCREENSHOT-DIR]}
shots=${3:-}
source "$(dirname "$0")/xvfb.sh"
xvfb_start xdotool import

log="$work/events.txt"
xvfb_start_exec40 "$exec40" 1024x768 "$samples/events.apt" "$log"
sleep 1.5
click() { xvfb_click "$1" "$2" 0.4; }
shot created
# The name "x" is refused: the focus stays in Name.
click 150 97
xdotool type --delay 80 x
sleep 0.3
click 150 136
# An accepted name, validated by the click on the button that follows it, then an age.
xdotool key BackSpace
xdotool type --delay 80 Ann
sleep 0.3
click 363 98   # the button
click 150 136
xdotool type --delay 80 42
sleep 0.3
# A drag of "apple" into the other list, held past the press's wait.
xdotool mousemove --window "$wid" 80 177
sleep 0.2
xdotool mousedown 1
sleep 0.9
for x in 120 180 240 260; do
  xdotool mousemove --window "$wid" "$x" 200
  sleep 0.1
done
xdotool mouseup 1
sleep 0.5
shot used
xdotool key alt+F4   # WM_CLOSE: the last window goes and the run ends
for _ in $(seq 50); do kill -0 "$dpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$dpid" 2>/dev/null && fail "the run did not end with its last window"
wait "$dpid"
status=$?
dpid=""
[ "$status" = 0 ] || fail "fdxexec40 ended with status $status"
[ -s "$log" ] || fail "the run wrote no messages"
tr -d '\r' <"$log" >"$work/lines.log"

# The lines in this order (others may come between them).
expect_in_order() {
  local at=0 line n
  for line in "$@"; do
    n=$(tail -n +$((at + 1)) "$work/lines.log" | grep -nxF -m1 "$line" | cut -d: -f1)
    [ -n "$n" ] || fail "\"$line\" is missing after line $at"
    at=$((at + n))
  done
}
expect_in_order "frmEvents KOM_Create" "dfName KOM_Create" "dfAge KOM_Create" "pbClick KOM_Create" \
  "lbFrom KOM_Create" "lbTo KOM_Create" "lbLog KOM_Create" "frmEvents KOM_CreateComplete"
expect_in_order "frmEvents KOM_CreateComplete" "dfName KOM_Validate: refused" \
  "dfName KOM_Validate: valid" "dfName KOM_FieldEdit" "pbClick KOM_Click" "dfAge KOM_SetFocus" \
  "lbFrom KOM_DragStart" "lbTo KOM_DragEnter" "lbTo KOM_DragDrop" "lbFrom KOM_DragNotify: dropped" \
  "lbFrom KOM_DragEnd"
expect_in_order "dfName KOM_Validate: valid" "dfName KOM_KillFocus" "dfAge KOM_SetFocus"
# A refused name keeps the focus: no KillFocus between the refusal and the accepted name.
sed -n '/^dfName KOM_Validate: refused$/,/^dfName KOM_Validate: valid$/p' "$work/lines.log" |
  grep -qx "dfName KOM_KillFocus" && fail "the refused name let the focus go"
[ "$(grep -cx "frmEvents KOM_CreateComplete" "$work/lines.log")" = 1 ] || fail "KOM_CreateComplete came more than once"
echo "events: every message arrived in its order"
