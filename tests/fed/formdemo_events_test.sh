#!/usr/bin/env bash
# Events for real: formdemo shows the control gallery in the sdl2 back end on a virtual X display
# and prints what the engine reports (--trace-events); a field's first validation is refused
# (--refuse dfName). Clicks, typing, Tab, a held press on a list item and a tool-bar button are
# given with xdotool and the printed lines compared with the expected ones; a scroll-bar arrow
# reports its code and position.
# Usage: formdemo_events_test.sh PATH-TO-FORMDEMO SAMPLES-DIR
set -u
demo=${1:?usage: formdemo_events_test.sh PATH-TO-FORMDEMO SAMPLES-DIR}
samples=${2:?usage: formdemo_events_test.sh PATH-TO-FORMDEMO SAMPLES-DIR}
source "$(dirname "$0")/../display/xvfb.sh"
xvfb_start xdotool

cd "$samples" || fail "no samples folder"
FORMIDEX_DISPLAY=sdl2 FORMIDEX_SCREEN=1024x768 "$demo" gallery.apt --log "$work/live.log" --trace-events \
  --refuse dfName --exit-after 60000 >"$work/events.log" 2>"$work/demo.log" &
dpid=$!
wait_for "$work/live.log" "ready sdl2" || fail "formdemo did not start in the sdl2 back end"
xvfb_find_window '^Formidex$' "the host window"
sleep 0.5

# step NAME EXPECTED-FILE ACTION...: runs the xdotool action and compares the lines printed
# meanwhile (repeated drag moves folded) with the expected ones.
step() {
  local name=$1 want=$2
  shift 2
  local before
  before=$(wc -l <"$work/events.log")
  xdotool "$@"
  sleep 0.8
  tail -n +$((before + 1)) "$work/events.log" | awk '!(/^DragMove/ && $0 == last) { print } { last = $0 }' >"$work/got.txt"
  diff -u "$want" "$work/got.txt" >"$work/diff.log" || fail "$name: the events differ"
}
expect() { printf '%s\n' "$@" >"$work/want.txt"; }

# The gallery form's two-line menu bar moves its controls down.
bar=37
# Into the Name field (whatever had the focus loses it first), then two keys: two edits.
xdotool mousemove --window "$wid" 150 $((59 + bar)) click 1
wait_for "$work/live.log" "focus 4098" || fail "the click did not focus the Name field"
sleep 0.5
expect "AnyEdit dfName" "AnyEdit dfName"
step "typing" "$work/want.txt" type ab
# Tab: the first validation is refused, the focus goes back into the field.
expect "KillFocus dfName" "Validate dfName for mlNotes: refused" "KillFocus mlNotes" "SetFocus dfName"
step "refused Tab" "$work/want.txt" key Tab
# Tab again: accepted, the multiline field has the focus.
expect "KillFocus dfName" "Validate dfName for mlNotes" "SetFocus mlNotes"
step "accepted Tab" "$work/want.txt" key Tab
# The radio button already set: focus, but no Click.
expect "Validate mlNotes for rbSmall" "KillFocus mlNotes" "SetFocus rbSmall"
step "set radio button" "$work/want.txt" mousemove --window "$wid" 45 $((256 + bar)) click 1
# A push button: Click.
expect "KillFocus rbSmall" "SetFocus pbOk" "Click pbOk"
step "push button" "$work/want.txt" mousemove --window "$wid" 60 $((166 + bar)) click 1
# A press held on a list item starts a drag from it; the release drops it there.
expect "DragCanAutoStart lbCities 23,40" "DragStart lbCities 23,40" \
  "DragMove lbCities lbCities" "DragDrop lbCities lbCities" "DragEnd lbCities"
xdotool mousemove --window "$wid" 300 $((93 + bar))
step "held press" "$work/want.txt" mousedown 1 sleep 1.2 mouseup 1
grep -q "^Click lbCities" "$work/events.log" && fail "the held press also clicked the list"
# The dialog's tool-bar button acts but the focus stays where it was.
expect "KillFocus pbOk" "Click pbHelp"
step "tool-bar button" "$work/want.txt" mousemove --window "$wid" 688 312 click 1
# The scroll bar's right arrow: one line on, reported with the code and the new position.
expect "SetFocus hsbVolume" "ScrollBar hsbVolume 1 1"
step "scroll bar" "$work/want.txt" mousemove --window "$wid" 429 $((233 + bar)) click 1
echo "formdemo: events, validation and drag steps as expected"
