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
xvfb_start xdotool
export FORMIDEX_WININI="$work/win.ini"
cp "$app" "$work/forms.apt" || fail "cannot copy the sample"

FORMIDEX_DISPLAY=sdl2 FORMIDEX_SCREEN=1024x768 "$ide" --exit-after 60000 "$work/forms.apt" \
  >"$work/ide.log" 2>&1 &
ipid=$!
dpid=$ipid
xvfb_find_window '^Formidex' "the IDE's host window"
sleep 1

# Double clicks on the bullets of Global Declarations, Application Actions and On KOM_AppStartup.
for at in "32 98" "48 274" "64 290"; do
  xdotool mousemove --window "$wid" $at
  sleep 0.2
  xdotool click --repeat 2 --delay 80 1
  sleep 0.5
done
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
sleep 1
kill "$ipid"
wait "$ipid" 2>/dev/null
dpid=""
grep -q "Set sGreeting = 'Welcomes'" "$work/forms.apt" || fail "the saved file does not hold the edited line"
grep -q "Set sGreeting = 'Welcome'$" "$work/forms.apt" && fail "the old line is still in the file"
# The saved file opens again (headless) without a complaint.
FORMIDEX_DISPLAY=headless FORMIDEX_SCREEN=1024x768 "$ide" --screenshot "$work/reopen.png" \
  --exit-after 100 "$work/forms.apt" >"$work/reopen.log" 2>&1 || fail "the saved file does not reopen"
echo "fdxide on X: a statement edited in place and saved"
