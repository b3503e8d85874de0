#!/usr/bin/env bash
# The clipboard on a real X display: opens a copy of samples/forms.apt in the sdl2 back end and
# double-clicks down to the "Set sGreeting" statement; a statement put on the X clipboard by
# another program (xclip -i) pastes after it with Shift+Ins; both statements selected and copied
# with Ctrl+Ins reach the X clipboard as their outline text (xclip -o).
# Usage: clipboard_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT
set -u
ide=${1:?usage: clipboard_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT}
app=${2:?usage: clipboard_x11_test.sh PATH-TO-FDXIDE PATH-TO-FORMS.APT}
source "$(dirname "$0")/../display/xvfb.sh"
source "$(dirname "$0")/forms_x11.sh"
xvfb_start xdotool xclip
forms_x11_open
# The statement's bullet selects it.
xdotool mousemove --window "$wid" 80 306
sleep 0.2
xdotool click 1
sleep 0.3
# Text of another program: one statement, pasted after the selection.
printf "Set sGreeting = 'From outside'\r\n" | xclip -i -selection clipboard
sleep 0.3
xdotool key shift+Insert
sleep 0.5
# Both statements: a press on the first bullet and a shifted press on the second; Ctrl+Ins.
xdotool mousemove --window "$wid" 80 306
sleep 0.2
xdotool click 1
sleep 0.3
xdotool mousemove --window "$wid" 80 322
sleep 0.2
xdotool keydown shift click 1 keyup shift
sleep 0.3
xdotool key ctrl+Insert
sleep 0.5
text=$(timeout 5 xclip -o -selection clipboard 2>"$work/xclip.log" | tr -d '\r')
echo "$text" >"$work/clipboard.log"
echo "$text" | grep -q "^Set sGreeting = 'Welcome'$" || fail "the first statement is not on the X clipboard"
echo "$text" | grep -q "^Set sGreeting = 'From outside'$" || fail "the pasted statement is not on the X clipboard"
[ "$(echo "$text" | grep -c .)" = 2 ] || fail "the X clipboard holds other lines than the two statements"
echo "fdxide on X: statements pasted from and copied to the X clipboard"
