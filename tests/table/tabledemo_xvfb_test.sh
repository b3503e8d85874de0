#!/usr/bin/env bash
# The table demo for real: writes a small demo database, starts a virtual X display, runs
# tabledemo in the sdl2 back end and drives it through X (xdotool): the scroll bar's arrow and
# page area, a thumb drag, Page Down, End, Home, a row press and a Shift press. Checks the
# demo's log of focus and top rows, then replays the same input on the headless screen and
# compares both logs and the host window's pixels with the headless screen.
# Usage: tabledemo_xvfb_test.sh PATH-TO-TABLEDEMO
set -u
demo=${1:?usage: tabledemo_xvfb_test.sh PATH-TO-TABLEDEMO}
work=$(mktemp -d)
xpid=""
dpid=""
cleanup() {
  [ -n "$dpid" ] && kill "$dpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
  exit 1
}
for tool in Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup.sh installs it)"
done
export XDG_DATA_HOME="$work/data" FORMIDEX_WININI="$work/win.ini"
mkdir -p "$XDG_DATA_HOME"
"$demo" --make-db 40000 >"$work/make.log" 2>&1 || fail "the demo database was not written"

disp=""
for n in $(seq 91 199); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then disp=$n; break; fi
done
[ -n "$disp" ] || fail "no free X display number"
Xvfb ":$disp" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X$disp" ] || fail "Xvfb did not start"
export DISPLAY=":$disp"
unset WAYLAND_DISPLAY

wait_for() {   # wait_for FILE TEXT: up to 10 s for a line in the demo's log
  for _ in $(seq 100); do grep -qx "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

FORMIDEX_DISPLAY=sdl2 FORMIDEX_SCREEN=1024x768 "$demo" --log "$work/live.log" \
  --input-log "$work/input.log" --exit-after 60000 >"$work/demo.log" 2>&1 &
dpid=$!
wait_for "$work/live.log" "ready sdl2" || fail "the demo did not start in the sdl2 back end"
wid=$(xdotool search --name '^Formidex$' 2>/dev/null | head -1)
[ -n "$wid" ] || fail "the demo's host window was not found"
read -r left top right bottom header row < <(sed -n 's/^geometry \([0-9]*\) \([0-9]*\) \([0-9]*\) \([0-9]*\) header \([0-9]*\) row \([0-9]*\)$/\1 \2 \3 \4 \5 \6/p' "$work/live.log")
[ -n "${row:-}" ] || fail "the demo did not tell its geometry"
bar=$((right + 8))            # the vertical scroll bar's middle
click() {                     # click X Y: a press and release, then a pause (no double click)
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.7
}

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
import -window "$wid" "$work/host.png" || fail "the host window could not be captured"
kill "$dpid"
wait "$dpid" 2>/dev/null
dpid=""

FORMIDEX_DISPLAY=headless FORMIDEX_SCREEN=1024x768 "$demo" --replay "$work/input.log" \
  --screenshot "$work/replay.png" --exit-after 100 --log "$work/replay.log" >/dev/null ||
  fail "the headless replay failed"
diff <(grep -v '^ready' "$work/live.log") <(grep -v '^ready' "$work/replay.log") >"$work/diff.log" ||
  fail "the replay's log differs from the live one"
diff=$(compare -metric AE "$work/host.png" "$work/replay.png" null: 2>&1)
[ "$diff" = "0" ] || fail "host window and headless screen differ in $diff pixels"
echo "tabledemo under X: scroll bar, keys, row presses, log and pixels agree"
