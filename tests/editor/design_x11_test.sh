#!/usr/bin/env bash
# Hiding a design window on a real X display: opens a copy of samples/forms.apt in the sdl2 back
# end, chooses Tools > Hide Window (Alt+T H), types the beginning of frmCustomer's name and
# presses Enter, all through X (xdotool): the form's design window goes from the screen. Alt+F S
# saves; the text carries "Visible at Design time? No" under the form, and opening the saved file
# again (headless) does not bring the window back.
# Usage: design_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT
set -u
ide=${1:?usage: design_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT}
app=${2:?usage: design_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT}
source "$(dirname "$0")/../display/xvfb.sh"
xvfb_start xdotool import compare
export FORMIDEX_WININI="$work/win.ini"
cp "$app" "$work/forms.apt"

xvfb_start_ide "$ide" "$work/forms.apt"
sleep 1.5
key() {
  xdotool key "$@"
  sleep 0.8
}
shot before
key alt+t
key h
xdotool type --delay 60 "frmCu"
sleep 0.5
key Return
shot hidden
key alt+f
key s
sleep 0.5
kill "$ipid"
wait "$ipid" 2>/dev/null
dpid=""
[ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$work/input.log" "$KEEP_SHOTS"/
grep -qi "error\|fault" "$work/ide.log" && fail "the IDE reported a fault"
grep -q "^K 13 1" "$work/input.log" || fail "Enter did not reach the IDE"

# The line sits under frmCustomer, before the next window.
awk '/^\tForm Window: frmCustomer/ {f = 1; next} /^\t[^\t]/ {f = 0} f && /^\t\tVisible at Design time\? No\r?$/ {found = 1}
     END {exit !found}' "$work/forms.apt" || fail "the saved text has no Visible at Design time? No under frmCustomer"
grep -c "Visible at Design time?" "$work/forms.apt" | grep -qx 1 || fail "another window was marked too"

changed=$(compare -metric AE "$work/before.png" "$work/hidden.png" null: 2>&1)
[ "$changed" != "0" ] || fail "hiding the window changed nothing on the screen"

# Opened again, the form stays closed: the screen is not the one of the original file.
open_shot() {
  FORMIDEX_DISPLAY=headless FORMIDEX_SCREEN=1024x768 "$ide" --screenshot "$work/$2.png" \
    --exit-after 1500 "$1" >"$work/$2.log" 2>&1 || fail "the headless opening of $1 failed"
}
cp "$app" "$work/original.apt"
open_shot "$work/forms.apt" saved
open_shot "$work/original.apt" original
differ=$(compare -metric AE "$work/saved.png" "$work/original.png" null: 2>&1)
[ "$differ" != "0" ] || fail "the saved file opens with the form's design window"
echo "fdxide on X: Hide Window closes the form, the save keeps it closed"
