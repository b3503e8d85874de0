#!/bin/sh
# End to end through the example host: the sample template over 500 orders prints to a PDF file
# of 14 pages and to a text file with its breaks and totals, and the view shows the page asked
# for on the headless screen.
set -e
demo=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
FORMIDEX_DISPLAY=headless FORMIDEX_WININI="$dir/win.ini" \
  "$demo" -o "$dir/orders.pdf" -x "$dir/orders.txt" --page 3 --screenshot "$dir/view.png" > "$dir/out"
head -c 5 "$dir/orders.pdf" | grep -q '^%PDF-'
grep -q '/Count 14' "$dir/orders.pdf"
[ "$(grep -c 'Region total' "$dir/orders.txt")" -eq 5 ]
grep -q '^  Almeida & Sons No. 1  *01/01/1996  *15.00' "$dir/orders.txt"
grep -q '^Grand total' "$dir/orders.txt"
[ "$(tr -cd '\f' < "$dir/orders.txt" | wc -c)" -eq 13 ]
head -c 8 "$dir/view.png" | od -c | grep -q 'P   N   G'
# a damaged template is refused
printf 'PLOVR REPORT 1\nPAGE 1 2 3\n' > "$dir/bad.plv"
if FORMIDEX_DISPLAY=headless "$demo" -t "$dir/bad.plv" 2>/dev/null; then exit 1; fi
echo ok
