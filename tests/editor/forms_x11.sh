# Shared by the editor's X scripts: starts fdxide ($ide) in the sdl2 back end on a copy of
# samples/forms.apt ($app) in $work (the program is $ipid, also $dpid for the cleanup) and
# opens Global Declarations, Application Actions and On KOM_AppStartup by double clicks on their
# bullets, so that the "Set sGreeting" statement shows at (80..., 306) in the window $wid.
# Sourced after tests/display/xvfb.sh; the caller has started the display.
forms_x11_open() {
  export FORMIDEX_WININI="$work/win.ini"
  cp "$app" "$work/forms.apt" || fail "cannot copy the sample"
  FORMIDEX_DISPLAY=sdl2 FORMIDEX_SCREEN=1024x768 "$ide" --exit-after 60000 "$work/forms.apt" \
    >"$work/ide.log" 2>&1 &
  ipid=$!
  dpid=$ipid
  xvfb_find_window '^Formidex' "the IDE's host window"
  sleep 1
  local at
  for at in "32 98" "48 274" "64 290"; do
    xdotool mousemove --window "$wid" $at
    sleep 0.2
    xdotool click --repeat 2 --delay 80 1
    sleep 0.5
  done
}
