#!/usr/bin/env bash
# Installs what is missing, builds the IDE and starts it on FILE.
# With a display (X11 or Wayland) the program opens a real window; without one it runs on the
# headless screen, writes a screenshot and prints where it is.
set -u
source "$(dirname "$0")/tools/setup.sh"
fdx_install_packages || exit 1
fdx_build fdxide || exit 1

file=${1:-}
shot="$FDX_BUILD/screenshots"
mkdir -p "$shot"
have_display() { [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; }

prog="$FDX_BUILD/apps/fdxide/fdxide"
[ -n "$file" ] || file="$FDX_ROOT/samples/forms.apt"
if have_display; then
  exec "$prog" "$file"
fi
echo "No display found: running the IDE on the headless screen."
FORMIDEX_DISPLAY=headless exec "$prog" --screenshot "$shot/fdxide.png" --exit-after 2000 "$file"
