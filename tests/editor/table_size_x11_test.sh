#!/usr/bin/env bash
# Sizing a design table by its edge on a real X display: a copy of samples/table.apt whose table
# window has no sizing frame (Resizable? No) and a fixed place opens in the sdl2 back end; with
# xdotool a drag on the table's bottom edge makes it taller. Alt+F S saves: the table's Height is
# the new one, its Width stays.
# Usage: table_size_x11_test.sh PATH-TO-FDXIDE PATH-TO-TABLE.APT
set -u
ide=${1:?usage: table_size_x11_test.sh PATH-TO-FDXIDE PATH-TO-TABLE.APT}
app=${2:?usage: table_size_x11_test.sh PATH-TO-FDXIDE PATH-TO-TABLE.APT}
source "$(dirname "$0")/../display/xvfb.sh"
xvfb_start xdotool import compare python3
export FORMIDEX_WININI="$work/win.ini"

# The table 4" x 3" at 8.6", 0.5": at 80 x 96 pixels an inch it lies at 688, 48 to 1008, 336, its
# bottom border row right of the IDE's window.
python3 - "$app" "$work/table.apt" <<'EOF' || fail "the sample has no table window to change"
import sys
text = open(sys.argv[1], newline='').read()
at = text.index('Table Window: tblOrders')
head, table = text[:at], text[at:]
for old, new in (('Resizable? Yes', 'Resizable? No'), ('Left:   Default', 'Left:   8.6"'),
                 ('Top:    Default', 'Top:    0.5"'), ('Width:  Default', 'Width:  4.0"'),
                 ('Height: Default', 'Height: 3.0"')):
    if old not in table: sys.exit(1)
    table = table.replace(old, new, 1)
open(sys.argv[2], 'w', newline='').write(head + table)
EOF

xvfb_start_ide "$ide" "$work/table.apt"
sleep 1.5
shot before
x=880 y=335
xdotool mousemove --window "$wid" $x $y sleep 0.3 mousedown 1 sleep 0.3 mousemove --window "$wid" $x $((y + 20)) \
  sleep 0.3 mousemove --window "$wid" $x $((y + 48)) sleep 0.3 mouseup 1
sleep 0.8
xdotool mousemove --window "$wid" 500 700
sleep 0.3
shot sized
# Back to the outline window, which saves.
xdotool mousemove --window "$wid" 400 400 click 1
sleep 0.8
xdotool key alt+f
sleep 0.8
xdotool key s
sleep 1
kill "$ipid"
wait "$ipid" 2>/dev/null
dpid=""
[ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$work/input.log" "$KEEP_SHOTS"/
grep -qi "error\|fault" "$work/ide.log" && fail "the IDE reported a fault"

# The window location of the table window, as saved.
geometry() {
  awk -v key="$1" '/^\tTable Window: tblOrders/ {t = 1; next} /^\t[^\t]/ {t = 0}
       t && $1 == key ":" {sub(/\r$/, "", $2); print $2; exit}' "$work/table.apt"
}
height=$(geometry Height) width=$(geometry Width)
[ "$width" = '4.0"' ] || [ "$width" = '4"' ] || fail "sizing the bottom edge changed the Width to $width"
[ -n "$height" ] && [ "$height" != '3.0"' ] && [ "$height" != '3"' ] ||
  fail "the table's Height stayed $height after its bottom edge was dragged"
# 48 pixels at 96 an inch: half an inch more.
[ "$height" = '3.5"' ] || fail "the table's Height is $height, not 3.5\""

changed=$(compare -metric AE "$work/before.png" "$work/sized.png" null: 2>&1)
[ "$changed" != "0" ] || fail "sizing the table changed nothing on the screen"
echo "fdxide on X: a frameless design table sized by its bottom edge writes its Height"
