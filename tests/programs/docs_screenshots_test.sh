#!/usr/bin/env bash
# The screenshots in docs/ are what the build draws: tools/screenshots.sh makes them afresh into
# a scratch folder and every picture must equal the one in docs/screenshots pixel for pixel.
# After a change that shows on the screen, run tools/screenshots.sh and commit the pictures.
# Usage: docs_screenshots_test.sh SOURCE-DIR BUILD-DIR
set -u
src=${1:?usage: docs_screenshots_test.sh SOURCE-DIR BUILD-DIR}
build=${2:?usage: docs_screenshots_test.sh SOURCE-DIR BUILD-DIR}
command -v compare >/dev/null || { echo "FAIL: compare (imagemagick) is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$src/tools/screenshots.sh" "$build" "$work" >/dev/null || { echo "FAIL: tools/screenshots.sh" >&2; exit 1; }
failed=0
for made in "$work"/*.png; do
  name=$(basename "$made")
  kept="$src/docs/screenshots/$name"
  if [ ! -f "$kept" ]; then
    echo "FAIL: docs/screenshots/$name is missing (run tools/screenshots.sh)" >&2
    failed=1
    continue
  fi
  diff=$(compare -metric AE "$made" "$kept" null: 2>&1)
  if [ "$diff" != "0" ]; then
    echo "FAIL: docs/screenshots/$name differs from the build in $diff pixels (run tools/screenshots.sh)" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "docs/screenshots: as the build draws them"
exit "$failed"
