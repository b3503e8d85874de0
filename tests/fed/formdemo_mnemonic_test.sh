#!/usr/bin/env bash
# Mnemonics of windowless labels for real: formdemo shows the control gallery in the sdl2 back
# end on a virtual X display; a click puts the focus in the Name field, Alt+O (the label
# "N&otes:", drawn by the form) moves it to the Notes field after it and Alt+N back.
# Usage: formdemo_mnemonic_test.sh PATH-TO-FORMDEMO SAMPLES-DIR
set -u
demo=${1:?usage: formdemo_mnemonic_test.sh PATH-TO-FORMDEMO SAMPLES-DIR}
samples=${2:?usage: formdemo_mnemonic_test.sh PATH-TO-FORMDEMO SAMPLES-DIR}
source "$(dirname "$0")/../display/xvfb.sh"
xvfb_start xdotool

cd "$samples" || fail "no samples folder"
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
FORMIDEX_DISPLAY=sdl2 FORMIDEX_SCREEN=1024x768 "$demo" gallery.apt --log "$work/live.log" \
  --exit-after 60000 >"$work/demo.log" 2>&1 &
dpid=$!
wait_for "$work/live.log" "ready sdl2" || fail "formdemo did not start in the sdl2 back end"
wid=$(xdotool search --name '^Formidex$' 2>/dev/null | head -1)
[ -n "$wid" ] || fail "the host window was not found"
# The Name field of the Control Gallery (the form at 8,10; the field at 80,19 in its client).
# Below the gallery form's two-line menu bar.
xdotool mousemove --window "$wid" 150 96 click 1
wait_for "$work/live.log" "focus 4098" || fail "the click did not focus the Name field"
xdotool key alt+o
wait_for "$work/live.log" "focus 4100" || fail "Alt+O did not move to the Notes field"
xdotool key alt+n
sleep 0.5
[ "$(grep '^focus' "$work/live.log" | tail -1)" = "focus 4098" ] || fail "Alt+N did not move back to the Name field"
echo "formdemo: Alt+letter follows the windowless labels"
