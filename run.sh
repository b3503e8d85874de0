#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the main program on FILE.
# With a display (X11 or Wayland) the program opens a real window; without one it runs on the
# headless screen, writes a screenshot and prints where it is.
set -u
source "$(dirname "$0")/tools/setup.sh"
fdx_install_packages || exit 1
fdx_build || exit 1

file=${1:-}
shot="$FDX_BUILD/screenshots"
mkdir -p "$shot"
have_display() { [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; }

if [ -x "$FDX_BUILD/apps/fdxide/fdxide" ]; then
  prog="$FDX_BUILD/apps/fdxide/fdxide"
  [ -n "$file" ] || file="$FDX_ROOT/samples/forms.apt"
  if have_display; then
    exec "$prog" "$file"
  fi
  echo "No display found: running the IDE on the headless screen."
  FORMIDEX_DISPLAY=headless exec "$prog" --screenshot "$shot/fdxide.png" --exit-after 2000 "$file"
elif [ -x "$FDX_BUILD/apps/windemo/windemo" ]; then
  prog="$FDX_BUILD/apps/windemo/windemo"
  echo "The IDE is not built yet; running the newest working demo, windemo (the window system)."
  [ -n "$file" ] && echo "(windemo opens no application; $file is not used.)"
  if have_display; then
    exec "$prog"
  fi
  echo "No display found: running windemo on the headless screen."
  FORMIDEX_DISPLAY=headless exec "$prog" --screenshot "$shot/windemo.png" --exit-after 2000
else
  echo "Built in $FDX_BUILD, but no program with a window exists yet." >&2
  echo "Run ./test.sh to run the test suites of what is built." >&2
  exit 1
fi
