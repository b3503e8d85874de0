#!/usr/bin/env bash
# The table demo for real: writes a small demo database, starts a virtual X display, runs
# tabledemo in the sdl2 back end and drives it through X (xdotool): the scroll bar's arrow and
# page area, a thumb drag, Page Down, End, Home, a row press and a Shift press. Checks the
# demo's log of focus and top rows, then replays the same input on the headless screen and
# compares both logs and the host window's pixels with the headless screen. A second run shows
# the row header and the split window and drags a column edge, a column grip onto another
# place, the row header's edge and the split bar, drags over rows and back towards the anchor,
# and Shift-clicks a header, each checked in the log and then against the replay. A third run
# edits cells in place: a click on a name (the caret at the end of its text), typing, Tab to the
# city, Escape, a click on the right-justified amount, an amount that is no number refused with
# a message box, then the row left: the row is written back, and SQLite holds the new values.
# A fourth run starts in the form view, presses next, last, previous and first, turns the check
# box off, and F2 goes on to the fields alone; log and pixels are checked against the replay. A
# fifth run drags a field by its label and holds a press on another until it moves.
# Usage: tabledemo_xvfb_test.sh PATH-TO-TABLEDEMO
set -u
demo=${1:?usage: tabledemo_xvfb_test.sh PATH-TO-TABLEDEMO}
. "$(dirname "$0")/../display/xdemo.sh"
export XDG_DATA_HOME="$work/data" FORMIDEX_WININI="$work/win.ini"
mkdir -p "$XDG_DATA_HOME"
"$demo" --make-db 40000 >"$work/make.log" 2>&1 || fail "the demo database was not written"

xdemo_start_x
xdemo_run "$demo"
read -r left top right bottom header row < <(sed -n 's/^geometry \([0-9]*\) \([0-9]*\) \([0-9]*\) \([0-9]*\) header \([0-9]*\) row \([0-9]*\)$/\1 \2 \3 \4 \5 \6/p' "$work/live.log")
[ -n "${row:-}" ] || fail "the demo did not tell its geometry"
bar=$((right + 8))            # the vertical scroll bar's middle
click() { xvfb_click "$1" "$2" 0.7; }

click "$bar" $((bottom - 8))                   # the down arrow: one row
wait_for "$work/live.log" "state focus 0 top 1" || fail "the down arrow did not scroll"
click "$bar" $((bottom - 8))
wait_for "$work/live.log" "state focus 0 top 2" || fail "the second arrow press did not scroll"
click "$bar" $((bottom - 40))                  # the page area below the thumb: one page
page=$(((bottom - top - header) / row))
wait_for "$work/live.log" "state focus 0 top $((2 + page))" || fail "the page area did not scroll a page"
# A thumb drag from the thumb down by 80 pixels.
thumb=$((top + 17 + 8))
xdotool mousemove --window "$wid" "$bar" $((thumb + 2)) && sleep 0.2
xdotool mousedown 1
for i in 1 2 3 4; do xdotool mousemove --window "$wid" "$bar" $((thumb + 2 + i * 20)); sleep 0.1; done
xdotool mouseup 1
sleep 0.7
xdotool mousemove --window "$wid" $((left + 100)) $((top + header + 3 * row + row / 2))
sleep 0.2
xdotool key Next && sleep 0.5
xdotool key End && sleep 0.8
wait_for "$work/live.log" "state focus 32751 top 32735" || fail "End did not reach the last row"
xdotool key Home && sleep 0.5
wait_for "$work/live.log" "state focus 0 top 0" || fail "Home did not return to the first row"
click $((left + 100)) $((top + header + 3 * row + row / 2))     # row 3
xdotool keydown shift
click $((left + 100)) $((top + header + 6 * row + row / 2))     # Shift: row 6 as well
xdotool keyup shift
wait_for "$work/live.log" "state focus 6 top 0" || fail "the row presses did not move the focus"
sleep 0.5
xdemo_capture
xdemo_replay "$demo"
diff <(grep -v '^ready' "$work/live.log") <(grep -v '^ready' "$work/replay.log") >"$work/diff.log" ||
  fail "the replay's log differs from the live one"
xdemo_same_pixels

# --- the second run: row header, split window, drags ---
rm -f "$work/live.log" "$work/replay.log" "$work/input.log" "$work/host.png" "$work/replay.png"
xdemo_run "$demo" --view rowheader,split
read -r left top right bottom header row < <(sed -n 's/^geometry \([0-9]*\) \([0-9]*\) \([0-9]*\) \([0-9]*\) header \([0-9]*\) row \([0-9]*\)$/\1 \2 \3 \4 \5 \6/p' "$work/live.log")
read -r e1 e2 e3 e4 e5 < <(sed -n 's/^edges //p' "$work/live.log")
[ -n "${e4:-}" ] || fail "the demo did not tell its column edges"
splitbar=$(sed -n 's/^view rowheader 60 splitbar \([0-9]*\)$/\1/p' "$work/live.log" | tail -1)
[ -n "$splitbar" ] || fail "the split window was not shown"
has() { for _ in $(seq 100); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
drag() {   # drag X1 Y1 X2 Y2 [X3 Y3]: press, move in steps (on to the third point), release
  xdotool mousemove --window "$wid" "$1" "$2" && sleep 0.2
  xdotool mousedown 1 && sleep 0.2
  local x=$1 y=$2
  for p in "$3 $4" ${5:+"$5 $6"}; do
    set -- $p
    for i in 1 2 3 4; do
      xdotool mousemove --window "$wid" $((x + ($1 - x) * i / 4)) $((y + ($2 - y) * i / 4)); sleep 0.1
    done
    x=$1 y=$2
  done
  xdotool mouseup 1
  sleep 0.8
}
band=$((top + 5)) grip=$((top + header - 3))
drag $((e1 - 1)) "$band" $((e1 + 29)) "$band"                   # the edge of "id": 30 wider
has "$work/live.log" "^notify column width column 0 width 122$" || fail "the column edge drag did not size the column"
drag $(((e1 + 30 + e2 + 30) / 2)) "$grip" $(((e3 + 30 + e4 + 30) / 2)) "$grip"   # "name" onto "amount"
has "$work/live.log" "^notify column moved column 1 " || fail "the grip drag did not move the column"
drag $((left + 60)) "$band" $((left + 90)) "$band"             # the row header's edge
has "$work/live.log" "^view rowheader 89 splitbar $splitbar$" || fail "the row-header edge drag did not size it"
drag $((left + 200)) $((top + splitbar + 2)) $((left + 200)) $((top + splitbar + 2 - 2 * row))
has "$work/live.log" "^view rowheader 89 splitbar $((splitbar - 2 * row))$" || fail "the split bar did not move"
r() { echo $((top + header + $1 * row + row / 2)); }
drag $((left + 30)) "$(r 2)" $((left + 30)) "$(r 6)" $((left + 30)) "$(r 4)"   # rows 2-6 by the row header, back to 4
has "$work/live.log" "^state focus 4 top 0$" || fail "the row drag did not end on row 4"
xdotool mousemove --window "$wid" $((left + 89 + 40)) "$band" && sleep 0.2
xdotool keydown shift
xdotool click 1 && sleep 0.7
xdotool keyup shift
has "$work/live.log" "^notify column selected column 0 " || fail "the Shift-click did not select the header's column"
sleep 0.5
xdemo_capture
xdemo_replay "$demo" --view rowheader,split
diff <(grep -v '^ready' "$work/live.log") <(grep -v '^ready' "$work/replay.log") >"$work/diff.log" ||
  fail "the second replay's log differs from the live one"
xdemo_same_pixels

# --- the third run: cells edited in place and written back to the database ---
db="$XDG_DATA_HOME/formidex/TBLDEMO.db"
[ -f "$db" ] || fail "the demo database is not at $db"
cp "$db" "$work/before.db"
rm -f "$work/live.log" "$work/replay.log" "$work/input.log" "$work/host.png" "$work/replay.png"
xdemo_run "$demo"
read -r left top right bottom header row < <(sed -n 's/^geometry \([0-9]*\) \([0-9]*\) \([0-9]*\) \([0-9]*\) header \([0-9]*\) row \([0-9]*\)$/\1 \2 \3 \4 \5 \6/p' "$work/live.log")
read -r e1 e2 e3 e4 e5 < <(sed -n 's/^edges //p' "$work/live.log")
r() { echo $((top + header + $1 * row + row / 2)); }
click $((e2 - 10)) "$(r 2)"                       # right of "Clara 1": the caret at its end
has "$work/live.log" "^editor column 1 row 2 caret 7$" || fail "a click on the name did not open its editor at the end"
xdotool type --delay 80 X && sleep 0.3
xdotool key Tab && sleep 0.5                      # on to the city, its text selected
has "$work/live.log" "^editor column 2 row 2 caret 0$" || fail "Tab did not move the edit to the city"
xdotool type --delay 80 oslo && sleep 0.3
xdotool key Escape && sleep 0.5
has "$work/live.log" "^edit ended$" || fail "Escape did not end the edit"
click $((e4 - 8)) "$(r 2)"                        # the right-justified amount, at its end
has "$work/live.log" "^editor column 3 row 2 caret 5$" || fail "a click on the amount did not put the caret under the mouse"
xdotool type --delay 80 x && sleep 0.3
xdotool key Tab && sleep 0.8                      # refused: a message box, the edit stays
has "$work/live.log" "^refused amount 74.26x row 2$" || fail "the amount that is no number was not refused"
grep -q "^saved row" "$work/live.log" && fail "a row was written back before its amount was right"
xdotool key Return && sleep 0.5                   # the box closes; the amount is still edited
xdotool key BackSpace && sleep 0.3
xdotool key Down && sleep 0.8                     # leaving the row writes it back
has "$work/live.log" "^saved row 2 id 3 name Clara 1X city OSLO amount 74.26$" ||
  fail "leaving the edited row did not write it back"
xdotool key Escape && sleep 0.5
got=$(sqlite3 "$db" "SELECT name || '|' || city || '|' || amount FROM TBLDEMO WHERE id = 3")
[ "$got" = "Clara 1X|OSLO|74.26" ] || fail "the database holds '$got' for the edited row"
xdemo_capture
cp "$work/before.db" "$db"                         # the replay edits the same rows again
xdemo_replay "$demo"
diff <(grep -v '^ready' "$work/live.log") <(grep -v '^ready' "$work/replay.log") >"$work/diff.log" ||
  fail "the third replay's log differs from the live one"
xdemo_same_pixels

# --- the fourth run: the form view's record buttons, then F2 on to the fields alone ---
rm -f "$work/live.log" "$work/replay.log" "$work/input.log" "$work/host.png" "$work/replay.png"
xdemo_run "$demo" --kind 2
read -r fx fy px py nx ny lx ly < <(sed -n 's/^nav //p' "$work/live.log")
[ -n "${ly:-}" ] || fail "the demo did not tell where its record buttons are"
click "$nx" "$ny"                                 # next
has "$work/live.log" "^state focus 1 " || fail "the next button did not move to row 1"
click "$lx" "$ly"                                 # last: the table numbers 32,752 rows
has "$work/live.log" "^state focus 32751 " || fail "the last button did not reach the last row"
click "$px" "$py"                                 # previous
has "$work/live.log" "^state focus 32750 " || fail "the previous button did not move back"
click "$fx" "$fy"                                 # first
has "$work/live.log" "^state focus 0 " || fail "the first button did not return to row 0"
read -r _ cx cy _ lbx lby _ ffx ffy < <(sed -n 's/^fields //p' "$work/live.log")
[ -n "${ffy:-}" ] || fail "the demo did not tell where its check box and fields are"
click "$cx" "$cy"                                 # the check box of row 0 ("Y"): off
has "$work/live.log" "^cell paid row 0 N$" || fail "the check box did not store its off value"
xdotool key F2 && sleep 0.8
has "$work/live.log" "^view kind 3$" || fail "F2 did not show the fields alone"
xdemo_capture
xdemo_replay "$demo" --kind 2
diff <(grep -v '^ready' "$work/live.log") <(grep -v '^ready' "$work/replay.log") >"$work/diff.log" ||
  fail "the fourth replay's log differs from the live one"
xdemo_same_pixels
# --- the fifth run: a field dragged by its label, and a press held on a field until it moves ---
# (the replay queues its input at once, so the hold cannot be replayed: the log is checked)
rm -f "$work/live.log" "$work/input.log"
xdemo_run "$demo" --kind 2
read -r _ cx cy _ lbx lby _ ffx ffy < <(sed -n 's/^fields //p' "$work/live.log")
drag() {                      # drag X Y DX DY HOLD: press, wait HOLD seconds, move, release
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep "$5"
  xdotool mousemove --window "$wid" $(($1 + $3 / 2)) $(($2 + $4 / 2))
  sleep 0.2
  xdotool mousemove --window "$wid" $(($1 + $3)) $(($2 + $4))
  sleep 0.2
  xdotool mouseup 1
  sleep 0.7
}
drag "$lbx" "$lby" 40 200 0.2                     # the name's label: the move starts at once
has "$work/live.log" "^notify column width column 1 " || fail "dragging the name's label did not move its field"
drag "$ffx" "$ffy" 60 200 1.2                     # held on the city's field: a move
has "$work/live.log" "^notify column width column 2 " || fail "a press held on the city's field did not move it"
xdemo_capture
echo "tabledemo under X: scroll bar, keys, row presses, column, row-header and split-bar drags, editing written back, form view buttons, check box and F2, fields moved, log and pixels agree"
