#!/usr/bin/env bash
# The window system under a real X server, driven as a user drives it (xdotool):
#  - windemo's dialog box: clicks on the check boxes and radio buttons inside the "Options"
#    group box reach them; Tab into "Notes" and Shift+Tab back moves the focus without typing a
#    tab into it;
#  - Alt, then Escape, leaves menu mode without a character reaching the focus window;
#  - a double click on a window's system-menu box closes the window;
#  - fdxide maximised, restored and dragged: the line under the menu bar runs the whole width
#    and the sizing borders keep the frame's colour.
# Usage: window_faults_test.sh PATH-TO-WINDEMO PATH-TO-FDXIDE
set -u
demo=${1:?usage: window_faults_test.sh PATH-TO-WINDEMO PATH-TO-FDXIDE}
ide=${2:?usage: window_faults_test.sh PATH-TO-WINDEMO PATH-TO-FDXIDE}
source "$(dirname "$0")/xvfb.sh"
xvfb_start xdotool import convert

log="$work/demo.log"
wait_for() {   # wait_for TEXT [COUNT]: up to 10 s for the COUNT-th line TEXT in the demo's log
  local want=${2:-1}
  for _ in $(seq 100); do
    [ "$(grep -cx "$1" "$log" 2>/dev/null || true)" -ge "$want" ] 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
at() { grep -m1 "^at $1 " "$log" | cut -d' ' -f3-; }   # at ID: "X Y" of a control

# ---- windemo --------------------------------------------------------------------------------
FORMIDEX_DISPLAY=sdl2 FORMIDEX_SCREEN=1024x768 "$demo" --log "$log" --exit-after 60000 \
  >"$work/demo-out.log" 2>&1 &
dpid=$!
wait_for "ready sdl2" || fail "windemo did not start in the sdl2 back end"
wid=$(xdotool search --name '^Formidex$' 2>/dev/null | head -1)
[ -n "$wid" ] || fail "windemo's host window was not found"
xdotool mousemove --window "$wid" 300 200
sleep 0.3

# Alt and Escape: in and out of menu mode, no character for the focus (the child window).
xdotool key alt
sleep 0.3
xdotool key Escape
sleep 0.3
xdotool key w
wait_for "char 119 child" || fail "the key after the menu did not reach the child"
grep -qx "char 27 child" "$log" && fail "the Escape that closed the menu reached the child"

# The dialog box from File > Controls, with the focus (and its selected text) in "Name".
xdotool key alt+f
sleep 0.3
xdotool key c
wait_for "dialog open" || fail "File > Controls did not open the dialog box"
wait_for "focus name" || fail "the dialog box did not give the focus to Name"
changes=$(grep -cx "change notes" "$log")

# Clicks inside the group box reach the buttons.
click() {   # click ID: a click on the button's box
  read -r x y <<<"$(at "$1")"
  [ -n "$x" ] || fail "no place logged for control $1"
  xdotool mousemove --window "$wid" "$x" "$y"
  sleep 0.1
  xdotool click 1
}
click 203
wait_for "check 203 0" || fail "a click on Check box did not clear it"
click 204
wait_for "check 204 0" || fail "a click on Three-state did not move it on"
click 206
wait_for "check 206 1" || fail "a click on Radio two did not choose it"
click 205
wait_for "check 205 1" || fail "a click on Radio one did not choose it"

# Back from the first radio button over the two check boxes to Notes; Shift+Tab from Notes
# goes on to Name and types nothing.
for _ in 1 2 3; do
  xdotool key shift+Tab
  sleep 0.2
done
wait_for "focus notes" || fail "Shift+Tab from the group did not reach Notes"
xdotool key shift+Tab
wait_for "focus name" 2 || fail "Shift+Tab from Notes did not go back to Name"
[ "$(grep -cx "change notes" "$log")" = "$changes" ] || fail "Shift+Tab changed the text of Notes"
xdotool key Tab
wait_for "focus notes" 2 || fail "Tab from Name did not reach Notes"
[ "$(grep -cx "change notes" "$log")" = "$changes" ] || fail "Tab changed the text of Notes"

# A double click on the main window's system-menu box closes it.
read -r x y <<<"$(at sysbox)"
xdotool mousemove --window "$wid" "$x" "$y"
sleep 0.2
xdotool click --repeat 2 --delay 120 1
wait_for "destroy main" || fail "a double click on the system-menu box did not close the window"
kill "$dpid" 2>/dev/null
wait "$dpid" 2>/dev/null
dpid=""

# ---- fdxide ---------------------------------------------------------------------------------
ini="$work/win.ini"
printf '[Formidex]\nShowlogo=0\n' >"$ini"
FORMIDEX_WININI="$ini" FORMIDEX_DISPLAY=sdl2 FORMIDEX_SCREEN=1024x768 "$ide" \
  --input-log "$work/ide-input.log" >"$work/ide.log" 2>&1 &
dpid=$!
xvfb_find_window '^Formidex$' "fdxide's host window"
xvfb_wait_ready "$work/ide-input.log"
sleep 0.5

pixel() {   # pixel FILE X Y: "R,G,B"
  convert "$1" -format "%[fx:int(255*u.p{$2,$3}.r)],%[fx:int(255*u.p{$2,$3}.g)],%[fx:int(255*u.p{$2,$3}.b)]" info:
}
# The row of the line under the menu bar: the first black pixel below the caption in column X.
menu_line() {   # menu_line FILE X
  local y
  for y in $(seq 20 70); do
    [ "$(pixel "$1" "$2" "$y")" = "0,0,0" ] && [ "$(pixel "$1" "$2" $((y - 1)))" != "0,0,0" ] &&
      [ "$(pixel "$1" "$2" $((y - 5)))" != "0,0,0" ] && { echo "$y"; return; }
  done
}
# Every pixel of the row from X1 to X2 is black.
row_black() {   # row_black FILE Y X1 X2
  local n
  n=$(convert "$1" -crop "$(($4 - $3))x1+$3+$2" +repage -fill white +opaque black \
        -format "%[fx:int(mean*w*h+0.5)]" info:)
  [ "$n" = "0" ]
}
frame_fault() {   # frame_fault NAME LEFT RIGHT BOTTOM: what is wrong with the frame now, or ""
  local shot="$work/$1.png" y
  import -window "$wid" "$shot" || { echo "the host window could not be captured"; return; }
  y=$(menu_line "$shot" 700)
  [ -n "$y" ] || { echo "no line under the menu bar"; return; }
  row_black "$shot" "$y" $(($2 + 4)) $(($3 - 4)) || { echo "the line under the menu bar is broken"; return; }
  if [ "$3" -lt 1020 ] && [ "$2" = 0 ]; then
    # The right and bottom sizing borders keep the border colour (the gray of an active frame).
    [ "$(pixel "$shot" $(($3 - 2)) 300)" = "192,192,192" ] ||
      { echo "the right sizing border is $(pixel "$shot" $(($3 - 2)) 300)"; return; }
    [ "$(pixel "$shot" 300 $(($4 - 2)))" = "192,192,192" ] ||
      { echo "the bottom sizing border is $(pixel "$shot" 300 $(($4 - 2)))"; return; }
  fi
}
check_frame() {   # check_frame NAME LEFT RIGHT BOTTOM: up to 5 s for the frame to be right
  local fault=""
  for _ in $(seq 10); do
    fault=$(frame_fault "$@")
    [ -z "$fault" ] && return 0
    sleep 0.5
  done
  fail "$1: $fault"
}
check_frame start 0 768 576
xdotool key alt+space
sleep 0.3
xdotool key x
check_frame maximised 0 1024 768
xdotool key alt+space
sleep 0.3
xdotool key r
check_frame restored 0 768 576
# A drag of the caption by (40, 32).
xdotool mousemove --window "$wid" 300 10
sleep 0.2
xdotool mousedown 1
for i in 1 2 3 4; do
  xdotool mousemove --window "$wid" $((300 + i * 10)) $((10 + i * 8))
  sleep 0.05
done
xdotool mouseup 1
check_frame dragged 40 808 608
kill "$dpid" 2>/dev/null
wait "$dpid" 2>/dev/null
dpid=""
echo "window faults: clicks, keys, double click and frame painting behave"
