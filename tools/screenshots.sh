#!/usr/bin/env bash
# Makes the screenshots of docs/screenshots from the build: windemo's scripted scene on the
# headless screen, once ending with the File menu open and once with the dialog box of controls;
# the IDE on samples/forms.apt with the checked-in input of fdxide-outline.input replayed, its
# Preferences dialog opened from the View menu by fdxide-preferences.input, a statement edited
# in place by fdxide-editing.input, the Outline Options box beside it by fdxide-options.input,
# one copied, pasted twice and moved up by fdxide-clipboard.input, and the Change dialog with a
# match selected in an edited line by fdxide-change.input, frmCustomer's attribute chooser with
# its Background Color colours open by fdxide-chooser.input, New Class with the push-button type
# chosen and a name typed by fdxide-class-editor.input, the red frame of samples/layers.apt
# clicked in its design window and brought to the front by fdxide-front.input; the Tools palette
# opened, frmCustomer's design window shown by Tools > Show Window, moved aside and its Save button
# clicked, which the outline selects, by fdxide-design.input; formdemo's control gallery
# (samples/gallery.apt) as the form
# engine draws it; and the applications of samples/forms.apt and samples/mdi.apt running (-r),
# the orders form after a date separator change, two orders chosen and counted
# (fdxide-forms-run.input), the workspace's children tiled (fdxide-mdi-run.input); the same two
# applications in the run-time engine fdxexec40 (fdxexec40-forms.input, fdxexec40-mdi.input),
# and samples/windows.apt there with its six windows cascaded (fdxexec40-windows.input), the
# gallery there with its File menu and the nested Recent popup opened by keys
# (fdxexec40-gallery-menu.input), and
# samples/browser.apt on a scratch copy of samples/table.apt with a column found, flagged, copied
# into a new table and the outline saved under a new name (fdxexec40-browser.input), and
# samples/table.apt there with its background fill run to its end (fdxexec40-table.input).
# A test (tests/programs) runs it into a scratch folder and compares the pictures with those in
# docs/, so that they never fall behind what the build draws.
# Usage: tools/screenshots.sh [BUILD-DIR [OUT-DIR]]   (defaults: build, docs/screenshots)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/docs/screenshots}
demo="$build/apps/windemo/windemo"
ide="$build/apps/fdxide/fdxide"
forms="$build/apps/formdemo/formdemo"
engine="$build/apps/fdxexec40/fdxexec40"
for program in "$demo" "$ide" "$forms" "$engine"; do
  [ -x "$program" ] || { echo "screenshots: $program is not built" >&2; exit 1; }
done
mkdir -p "$out" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FORMIDEX_DISPLAY=headless FORMIDEX_SCREEN=1024x768 FORMIDEX_WININI="$work/win.ini"
"$demo" --menu-shot "$out/windemo-windows.png" --exit-after 2000 >/dev/null || exit 1
"$demo" --screenshot "$out/windemo-dialog.png" >/dev/null || exit 1
"$ide" --replay "$root/docs/screenshots/fdxide-outline.input" --screenshot "$out/fdxide-outline.png" \
  --exit-after 3000 "$root/samples/forms.apt" >/dev/null || exit 1
"$ide" --replay "$root/docs/screenshots/fdxide-preferences.input" --screenshot "$out/fdxide-preferences.png" \
  --exit-after 800 "$root/samples/forms.apt" >/dev/null || exit 1
(cd "$root" && "$ide" --replay docs/screenshots/fdxide-editing.input --screenshot "$out/fdxide-editing.png" \
  --exit-after 3500 samples/forms.apt >/dev/null) || exit 1
(cd "$root" && "$ide" --replay docs/screenshots/fdxide-options.input --screenshot "$out/fdxide-options.png" \
  --exit-after 4500 samples/forms.apt >/dev/null) || exit 1
(cd "$root" && "$ide" --replay docs/screenshots/fdxide-clipboard.input --screenshot "$out/fdxide-clipboard.png" \
  --exit-after 3600 samples/forms.apt >/dev/null) || exit 1
(cd "$root" && "$ide" --replay docs/screenshots/fdxide-change.input --screenshot "$out/fdxide-change.png" \
  --exit-after 2600 samples/forms.apt >/dev/null) || exit 1
(cd "$root/samples" && "$ide" --replay "$root/docs/screenshots/fdxide-class-editor.input" \
  --screenshot "$out/fdxide-class-editor.png" --exit-after 2000 forms.apt >/dev/null) || exit 1
(cd "$root" && "$ide" --replay docs/screenshots/fdxide-chooser.input --screenshot "$out/fdxide-chooser.png" \
  --exit-after 1500 samples/forms.apt >/dev/null) || exit 1
(cd "$root/samples" && "$ide" --replay "$root/docs/screenshots/fdxide-front.input" \
  --screenshot "$out/fdxide-front.png" --exit-after 2200 layers.apt >/dev/null) || exit 1
(cd "$root/samples" && "$ide" --replay "$root/docs/screenshots/fdxide-design.input" \
  --screenshot "$out/fdxide-design.png" --exit-after 9500 forms.apt >/dev/null) || exit 1
(cd "$root/samples" && "$forms" gallery.apt --screenshot "$out/formdemo-gallery.png" >/dev/null) || exit 1
(cd "$root/samples" && "$ide" -r --replay "$root/docs/screenshots/fdxide-forms-run.input" \
  --screenshot "$out/fdxide-forms-run.png" --exit-after 3000 forms.apt >/dev/null) || exit 1
(cd "$root/samples" && "$ide" -r --replay "$root/docs/screenshots/fdxide-mdi-run.input" \
  --screenshot "$out/fdxide-mdi-run.png" --exit-after 2500 mdi.apt >/dev/null) || exit 1
(cd "$root/samples" && "$engine" --replay "$root/docs/screenshots/fdxexec40-forms.input" \
  --screenshot "$out/fdxexec40-forms.png" --exit-after 3000 forms.apt >/dev/null) || exit 1
(cd "$root/samples" && "$engine" --replay "$root/docs/screenshots/fdxexec40-mdi.input" \
  --screenshot "$out/fdxexec40-mdi.png" --exit-after 2500 mdi.apt >/dev/null) || exit 1
(cd "$root/samples" && "$engine" --replay "$root/docs/screenshots/fdxexec40-windows.input" \
  --screenshot "$out/fdxexec40-windows.png" --exit-after 2500 windows.apt >/dev/null) || exit 1
(cd "$root/samples" && "$engine" --replay "$root/docs/screenshots/fdxexec40-gallery-menu.input" \
  --screenshot "$out/fdxexec40-gallery-menu.png" --exit-after 2500 gallery.apt >/dev/null) || exit 1
cp "$root/samples/table.apt" "$work/table.apt" || exit 1
(cd "$work" && "$engine" --replay "$root/docs/screenshots/fdxexec40-browser.input" \
  --screenshot "$out/fdxexec40-browser.png" --exit-after 3500 "$root/samples/browser.apt" >/dev/null) || exit 1
mkdir -p "$work/data" || exit 1
(cd "$root/samples" && XDG_DATA_HOME="$work/data" "$engine" --replay "$root/docs/screenshots/fdxexec40-table.input" \
  --screenshot "$out/fdxexec40-table.png" --exit-after 1600000 table.apt >/dev/null) || exit 1
echo "Screenshots: $out/windemo-windows.png $out/windemo-dialog.png $out/fdxide-outline.png" \
  "$out/fdxide-preferences.png $out/fdxide-editing.png $out/fdxide-options.png" \
  "$out/fdxide-clipboard.png $out/fdxide-change.png $out/fdxide-chooser.png" \
  "$out/fdxide-class-editor.png" \
  "$out/formdemo-gallery.png $out/fdxide-forms-run.png $out/fdxide-mdi-run.png" \
  "$out/fdxexec40-forms.png $out/fdxexec40-mdi.png $out/fdxexec40-windows.png" \
  "$out/fdxexec40-gallery-menu.png" \
  "$out/fdxexec40-browser.png $out/fdxexec40-table.png"
