#!/usr/bin/env bash
# The Database Browser on a real X display: the IDE on samples/newapp.apt in the sdl2 back end;
# View > Database Browser through the keyboard (xdotool), the database, user and password typed
# into Select Database for Browsing, a SELECT typed into the SQL edit and run with Ctrl+E: the
# result table shows the rows, the tables list the table, and WIN.INI keeps the database and the
# user but not the password. The screens along the way are kept when KEEP_SHOTS names a folder.
# Usage: browser_x11_test.sh PATH-TO-FDXIDE PATH-TO-NEWAPP.APT
set -u
ide=${1:?usage: browser_x11_test.sh PATH-TO-FDXIDE PATH-TO-NEWAPP.APT}
app=${2:?usage: browser_x11_test.sh PATH-TO-FDXIDE PATH-TO-NEWAPP.APT}
source "$(dirname "$0")/../display/xvfb.sh"
xvfb_start xdotool import convert sqlite3
export FORMIDEX_WININI="$work/win.ini"
printf '[Databases]\nXDB=sqlite:%s/x.sqlite\n' "$work" >"$work/win.ini"
sqlite3 "$work/x.sqlite" "CREATE TABLE fruit (id INTEGER, name VARCHAR(20));
  INSERT INTO fruit VALUES (1, 'apple'), (2, 'banana'), (3, 'cherry');" || fail "no database"
cp "$app" "$work/newapp.apt"

xvfb_start_ide "$ide" "$work/newapp.apt"
sleep 1.5

xdotool key alt+v
sleep 0.5
xdotool key d
sleep 1.5
shot select
xdotool type --delay 60 XDB
xdotool key Tab
xdotool type --delay 60 fdx
xdotool key Tab
xdotool type --delay 60 never-stored
xdotool key Return
sleep 1.5
shot connected
xdotool mousemove --window "$wid" 300 220 click 1
sleep 0.5
xdotool type --delay 60 "select name from fruit order by id;"
xdotool key ctrl+e
sleep 1.5
shot result
kill "$ipid"
wait "$ipid" 2>/dev/null
dpid=""
[ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$KEEP_SHOTS"/
grep -qi "error\|fault" "$work/ide.log" && fail "the IDE reported a fault"
# Text inside the first and the third row of the result table (between its grid lines) after
# Ctrl+E, none before; the table in its list.
ink() { convert "$work/$1.png" -crop "$2" +repage -colorspace gray -format "%[fx:mean<1]" info:; }
for row in 120x8+62+281 120x8+62+317; do
  [ "$(ink connected $row)" = 0 ] || fail "the result table held rows before the SELECT ran"
  [ "$(ink result $row)" = 1 ] || fail "Ctrl+E did not fill the result table ($row)"
done
[ "$(ink connected 200x12+30+104)" = 1 ] || fail "the tables list is empty"
grep -q "^SqlDatabase=XDB" "$work/win.ini" || fail "the database was not kept in WIN.INI"
grep -q "^SqlUser=fdx" "$work/win.ini" || fail "the user was not kept in WIN.INI"
grep -q "never-stored" "$work/win.ini" && fail "the password was written to WIN.INI"
echo "fdxide on X: the Database Browser connects, runs a typed SELECT with Ctrl+E and shows its rows"
