#!/usr/bin/env bash
# Editing and saving on a real X display: opens a copy of samples/forms.apt in the sdl2 back end,
# double-clicks down to the "Set sGreeting" statement, clicks its text, presses End, Backspace and
# types "s'", presses Enter, then Alt+F and S (Save), all through X (xdotool). The file on disk
# then holds the new line, and it reads back with it.
# Usage: edit_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT
set -u
ide=${1:?usage: edit_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT}
app=${2:?usage: edit_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT}
source "$(dirname "$0")/../display/xvfb.sh"
source "$(dirname "$0")/forms_x11.sh"
xvfb_start xdotool
forms_x11_open
# A press on the statement's text edits it.
xdotool mousemove --window "$wid" 180 306
sleep 0.2
xdotool click 1
sleep 0.3
xdotool key End BackSpace
xdotool type "s'"
sleep 0.2
xdotool key Return
sleep 0.3
xdotool key alt+f
sleep 0.3
xdotool key s
saved=""
for _ in $(seq 100); do
  grep -q "Set sGreeting = 'Welcomes'" "$work/forms.apt" && { saved=1; break; }
  sleep 0.1
done
sleep 0.3
kill "$ipid"
wait "$ipid" 2>/dev/null
dpid=""
[ -n "$saved" ] || fail "the saved file does not hold the edited line"
grep -q "Set sGreeting = 'Welcome'$" "$work/forms.apt" && fail "the old line is still in the file"
# The saved file opens again (headless) without a complaint.
FORMIDEX_DISPLAY=headless FORMIDEX_SCREEN=1024x768 "$ide" --screenshot "$work/reopen.png" \
  --exit-after 100 "$work/forms.apt" >"$work/reopen.log" 2>&1 || fail "the saved file does not reopen"
echo "fdxide on X: a statement edited in place and saved"
