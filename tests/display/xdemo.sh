# What the scripts that drive a demo under a virtual X display share (sourced, not run), on top
# of xvfb.sh (work folder, failing with the logs, Xvfb on a free display): waiting for a line in
# the demo's log, starting the demo in the sdl2 back end, capturing its host window, and replaying
# the recorded input on the headless screen with the pixels compared.
# Users: tests/display/sdl2_demo_test.sh, tests/table/tabledemo_xvfb_test.sh.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

xdemo_start_x() { xvfb_start xdotool import compare; }

xdemo_run() {   # xdemo_run DEMO [OPTION...]: started in the sdl2 back end, its host window in $wid
  FORMIDEX_DISPLAY=sdl2 FORMIDEX_SCREEN=1024x768 "$1" --log "$work/live.log" \
    --input-log "$work/input.log" --exit-after 60000 "${@:2}" >"$work/demo.log" 2>&1 &
  dpid=$!
  wait_for "$work/live.log" "ready sdl2" || fail "the demo did not start in the sdl2 back end"
  wid=$(xdotool search --name '^Formidex$' 2>/dev/null | head -1)
  [ -n "$wid" ] || fail "the demo's host window was not found"
}

xdemo_capture() {   # the host window into host.png, then the demo ends
  import -window "$wid" "$work/host.png" || fail "the host window could not be captured"
  kill "$dpid"
  wait "$dpid" 2>/dev/null
  dpid=""
}

xdemo_replay() {   # xdemo_replay DEMO [OPTION...]: the same input headless; its log in replay.log
  FORMIDEX_DISPLAY=headless FORMIDEX_SCREEN=1024x768 "$1" --replay "$work/input.log" \
    --screenshot "$work/replay.png" --exit-after 100 --log "$work/replay.log" "${@:2}" >/dev/null ||
    fail "the headless replay failed"
}

xdemo_same_pixels() {
  local diff
  diff=$(compare -metric AE "$work/host.png" "$work/replay.png" null: 2>&1)
  [ "$diff" = "0" ] || fail "host window and headless screen differ in $diff pixels"
}
