#!/bin/bash
# formdemo --print: the gallery's first form printed on the PDF printer makes one page whose
# image carries ink (the controls redrawn); with pdftoppm the first page is rendered as well.
set -eu
formdemo=$1
samples=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$samples"
FORMIDEX_DISPLAY=headless FORMIDEX_PRINT_DIR="$out" FORMIDEX_WININI="$out/win.ini" \
  "$formdemo" gallery.apt --print > "$out/log" 2>&1
grep -q "^Printed: gallery.apt" "$out/log"
pdf="$out/Formidex - gallery.apt.pdf"
test -f "$pdf"
pages=$(grep -ac "/Type /Page " "$pdf")
if [ "$pages" != 1 ]; then
  echo "expected 1 page, got $pages"
  exit 1
fi
if command -v pdftoppm > /dev/null; then
  pdftoppm -r 30 -gray -f 1 -l 1 "$pdf" "$out/page"
  python3 - "$out"/page*.pgm <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
# P5 header: magic, width, height, maximum, then the pixels.
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
pixels = parts[4][-w * h:]
dark = sum(1 for p in pixels if p < 128)
# Ink in the upper part (the form) and none in the lower half of the sheet.
top = sum(1 for i, p in enumerate(pixels) if p < 128 and i // w <= h // 2)
low = sum(1 for i, p in enumerate(pixels) if p < 128 and i // w > h // 2)
assert dark > 100 and top == dark and low == 0, (dark, top, low)
PY
else
  echo "pdftoppm is not installed: the page is not rendered"
fi
echo "print test passed"
