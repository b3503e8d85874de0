# Shared by the editor's X scripts: starts fdxide ($ide) in the sdl2 back end on a copy of
# samples/forms.apt ($app) in $work (xvfb_start_ide: the program is $ipid, also $dpid for the
# cleanup), waits for its start-up to end and opens Global Declarations, Application Actions and
# On KOM_AppStartup by double clicks on their bullets, so that the "Set sGreeting" statement
# shows at (80..., 306) in the window $wid.
# Sourced after tests/display/xvfb.sh; the caller has started the display.
forms_x11_open() {
  export FORMIDEX_WININI="$work/win.ini"
  cp "$app" "$work/forms.apt" || fail "cannot copy the sample"
  xvfb_start_ide "$ide" "$work/forms.apt"
  sleep 0.5
  local at
  for at in "32 98" "48 274" "64 290"; do
    xdotool mousemove --window "$wid" $at
    sleep 0.2
    xdotool click --repeat 2 --delay 80 1
    sleep 0.5
  done
}
