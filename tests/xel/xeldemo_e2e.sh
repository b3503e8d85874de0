#!/bin/sh
# End to end through the example host: formulas added on the command line are evaluated and
# saved; the saved block loads, evaluates with other values, and saves byte-identically.
set -e
demo=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
out=$("$demo" -i N:Price -i N:Qty -i S:City -a "Total=Price * Qty" \
  -a "Label=StrUpper(City) || ': ' || NumberToStr(Total(), 2)" -o "$dir/a.xel" Price=2.5 Qty=4 City=Porto)
echo "$out" | grep -q "^Label = .* -> 'PORTO: 10.00'$"
out=$("$demo" -f "$dir/a.xel" -o "$dir/b.xel" Price=1 Qty=3 City=x)
echo "$out" | grep -q "^Total = Price \* Qty : Number -> 3$"
cmp "$dir/a.xel" "$dir/b.xel"
# a damaged block is refused
head -c 30 "$dir/a.xel" > "$dir/c.xel"
if "$demo" -f "$dir/c.xel" 2>/dev/null; then exit 1; fi
echo ok
