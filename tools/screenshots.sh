#!/usr/bin/env bash
# Makes the screenshots of docs/screenshots from the build: windemo's scripted scene on the
# headless screen, once ending with the File menu open and once with the dialog box of controls;
# the IDE editing a statement in place.
# A test (tests/programs) runs it into a scratch folder and compares the pictures with those in
# docs/, so that they never fall behind what the build draws.
# Usage: tools/screenshots.sh [BUILD-DIR [OUT-DIR]]   (defaults: build, docs/screenshots)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/docs/screenshots}
demo="$build/apps/windemo/windemo"
[ -x "$demo" ] || { echo "screenshots: $demo is not built" >&2; exit 1; }
mkdir -p "$out" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FORMIDEX_DISPLAY=headless FORMIDEX_SCREEN=1024x768 FORMIDEX_WININI="$work/win.ini"
"$demo" --menu-shot "$out/windemo-windows.png" --exit-after 2000 >/dev/null || exit 1
"$demo" --screenshot "$out/windemo-dialog.png" >/dev/null || exit 1
# The IDE with a statement of samples/forms.apt edited in place, from its checked-in input.
ide="$build/apps/fdxide/fdxide"
[ -x "$ide" ] || { echo "screenshots: $ide is not built" >&2; exit 1; }
(cd "$root" && "$ide" --replay docs/screenshots/fdxide-editing.input --screenshot "$out/fdxide-editing.png" \
  --exit-after 3500 samples/forms.apt >/dev/null) || exit 1
echo "Screenshots: $out/windemo-windows.png $out/windemo-dialog.png $out/fdxide-editing.png"
