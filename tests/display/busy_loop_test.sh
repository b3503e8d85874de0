#!/usr/bin/env bash
# A KOR loop that never waits still answers its user under a real X server: fdxexec40 runs a
# form whose "Run" button gives the focus to a field and loops until a flag is set, and the flag
# is set by a click on "Stop" (xdotool's mouse), then by a key typed into the field, then by the
# Stop button's mnemonic, then by Tab to the button and the space bar, while the loop runs. All
# reach the loop through its yields, which look at the host's input between quiet answers of the
# queue, and take the form's keys as the message loop does.
# Usage: busy_loop_test.sh PATH-TO-FDXEXEC40 SAMPLES-DIR [SCREENSHOT-DIR]
set -u
exec40=${1:?usage: busy_loop_test.sh PATH-TO-FDXEXEC40 SAMPLES-DIR [SCREENSHOT-DIR]}
samples=${2:?usage: busy_loop_test.sh PATH-TO-FDXEXEC40 SAMPLES-DIR [SCREENSHOT-DIR]}
shots=${3:-}
source "$(dirname "$0")/xvfb.sh"
xvfb_start xdotool python3

python3 - "$samples/newapp.apt" >"$work/busy.apt" <<'PY' || fail "the application could not be written"
import sys
text = open(sys.argv[1], encoding='cp1252').read()
text = text.replace('\t\tVariables\n', '\t\tVariables\n\t\t\tNumber: i\n\t\t\tNumber: nStop\n'
                    '\t\t\tFile Handle: fLog\n', 1)
text = text.replace('\t\tInternal Functions\n', '''\t\tInternal Functions
\t\t\tFunction: Note
\t\t\t\tDescription:
\t\t\t\tReturns
\t\t\t\tParameters
\t\t\t\t\tString: sText
\t\t\t\tStatic Variables
\t\t\t\tLocal variables
\t\t\t\tActions
\t\t\t\t\tCall KorFilePutStr( fLog, sText )
\t\t\t\t\tCall KorFileSeek( fLog, 0, 1 )
''', 1)
def button(name, title, left, actions):
    return ('\t\t\tPushbutton: %s\n\t\t\t\tClass:\n\t\t\t\tTitle: %s\n'
            '\t\t\t\tKeyboard Accelerator: (none)\n\t\t\t\tButton Style: Palette\n'
            '\t\t\t\tPicture File Name:\n\t\t\t\tPicture Transparent Color: None\n'
            '\t\t\t\tWindow Location and Size\n\t\t\t\t\tLeft:   %s"\n\t\t\t\t\tTop:    0.2"\n'
            '\t\t\t\t\tWidth:  1.0"\n\t\t\t\t\tHeight: 0.4"\n'
            '\t\t\t\tFont Name: Default\n\t\t\t\tFont Size: Default\n'
            '\t\t\t\tFont Enhancement: Default\n\t\t\t\tText Color: Default\n'
            '\t\t\t\tBackground Color: Default\n\t\t\t\tMessage Actions\n'
            '\t\t\t\t\tOn KOM_Click\n' % (name, title, left) +
            ''.join('\t\t\t\t\t\t%s\n' % a for a in actions))
form = '''\tForm Window: frmBusy
\t\tClass:
\t\tTitle: Busy
\t\tIcon File:
\t\tAccesories Enabled? No
\t\tVisible? Yes
\t\tDisplay Settings
\t\t\tVisible? Yes
\t\t\tAutomatically Created at Runtime? Yes
\t\t\tSystem Menu? Yes
\t\t\tResizable? Yes
\t\t\tMaximizable? Yes
\t\t\tMinimizable? Yes
\t\t\tAbsolute Screen Location? No
\t\t\tInitial State: Normal
\t\t\tDisplay Style? Default
\t\t\tBorder? No
\t\t\tWindow Location and Size
\t\t\t\tLeft:   0.5"
\t\t\t\tTop:    0.5"
\t\t\t\tWidth:  3.0"
\t\t\t\tHeight: 1.5"
\t\t\tForm Size
\t\t\t\tWidth:  Default
\t\t\t\tHeight: Default
\t\t\t\tNumber of Pages: Dynamic
\t\t\tFont Name: Default
\t\t\tFont Size: Default
\t\t\tFont Enhancement: Default
\t\t\tText Color: Default
\t\t\tBackground Color: Default
\t\tDescription:
\t\tNamed Menus
\t\tMenu
\t\tTool Bar
\t\t\tClass:
\t\t\tDisplay Settings
\t\t\t\tVisible? Yes
\t\t\t\tLocation? Top
\t\t\t\tSize: Default
\t\t\tContents
\t\tContents
''' + button('pbRun', '&Run', '0.2', ["Call Note( 'loop started' )", 'Set nStop = 0',
                                       'Call KorSetFocus( dfKey )', 'Set i = 0',
                                       'While nStop = 0', '\tSet i = i + 1',
                                       "Call Note( 'loop ended' )"]) + \
    button('pbStop', '&Stop', '1.4', ['Set nStop = 1', "Call Note( 'stop clicked' )"]) + \
    '''\t\t\tData Field: dfKey
\t\t\t\tClass:
\t\t\t\tData
\t\t\t\t\tMaximum Data Length: Default
\t\t\t\t\tData Type: String
\t\t\t\t\tEditable? Yes
\t\t\t\tDisplay Settings
\t\t\t\t\tVisible? Yes
\t\t\t\t\tWindow Location and Size
\t\t\t\t\t\tLeft:   0.2"
\t\t\t\t\t\tTop:    0.8"
\t\t\t\t\t\tWidth:  2.2"
\t\t\t\t\t\tHeight: Default
\t\t\t\t\tFont Name: Default
\t\t\t\t\tFont Size: Default
\t\t\t\t\tFont Enhancement: Default
\t\t\t\t\tText Color: Default
\t\t\t\t\tBackground Color: Default
\t\t\t\t\tFormat:
\t\t\t\t\tJustify: Left
\t\t\t\t\tInput Mask:
\t\t\t\t\tBorder? No
\t\t\t\tMessage Actions
\t\t\t\t\tOn KOM_AnyEdit
\t\t\t\t\t\tIf nStop = 0
\t\t\t\t\t\t\tSet nStop = 1
\t\t\t\t\t\t\tCall Note( 'key typed' )
\t\tFunctions\n\t\tWindow Parameters\n\t\tWindow Variables\n\t\tMessage Actions\n'''
actions = ['On KOM_AppStartup', "\tCall KorFileOpen( fLog, strArgArray[0], OF_Write | OF_Create )"]
text = text.rstrip('\n') + '\n' + ''.join('\t\t\t%s\n' % a for a in actions) + form
sys.stdout.write(text)
PY

log="$work/busy.txt"
xvfb_start_exec40 "$exec40" 640x480 "$work/busy.apt" "$log"
sleep 1
click() { xvfb_click "$1" "$2" 0.5; }

lines() { tr -d '\r' <"$log" 2>/dev/null | paste -sd, -; }
# The first loop ends with a click on Stop.
click 100 108
[ "$(lines)" = "loop started" ] || fail "the Run button did not start the loop: $(lines)"
shot running
click 196 108
[ "$(lines)" = "loop started,stop clicked,loop ended" ] || fail "the click did not reach the running loop: $(lines)"
# The second with a key typed into the field the loop gave the focus to.
click 100 108
xdotool type --delay 80 k
sleep 0.5
[ "$(lines)" = "loop started,stop clicked,loop ended,loop started,key typed,loop ended" ] ||
  fail "the keys did not reach the running loop: $(lines)"
# The third with the Stop button's mnemonic, the fourth with Tab from the field to Run, then to
# Stop, and the space bar: the loop's yields give the form its keys as the message loop does.
two="loop started,stop clicked,loop ended,loop started,key typed,loop ended"
click 100 108
xdotool key alt+s
sleep 0.5
[ "$(lines)" = "$two,loop started,stop clicked,loop ended" ] ||
  fail "the Stop button's mnemonic did not reach the running loop: $(lines)"
click 100 108
xdotool key --delay 100 Tab Tab space
sleep 0.5
[ "$(lines)" = "$two,loop started,stop clicked,loop ended,loop started,stop clicked,loop ended" ] ||
  fail "Tab and the space bar did not reach the running loop: $(lines)"
shot stopped
xdotool key alt+F4
for _ in $(seq 50); do kill -0 "$dpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$dpid" 2>/dev/null && fail "the run did not end with its last window"
wait "$dpid"
status=$?
dpid=""
[ "$status" = 0 ] || fail "fdxexec40 ended with status $status"
echo "busy loop: a click and keys reached the running loop"
