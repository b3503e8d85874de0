#!/usr/bin/env bash
# The programs' command lines: each row runs a program with its arguments (and environment) and
# names the exit status it must end with and a text its output must hold. None may run on
# for ever: each gets a few seconds.
# Usage: command_line_test.sh FDXIDE WINDEMO XELDEMO SOURCE-DIR
set -u
ide=${1:?usage}
demo=${2:?usage}
xel=${3:?usage}
src=${4:?usage}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[Formidex]\nShowlogo=0\n' >"$work/win.ini"
export FORMIDEX_WININI="$work/win.ini"
unset DISPLAY WAYLAND_DISPLAY
failed=0

# check NAME STATUS TEXT ENV... -- PROGRAM ARGS...
check() {
  local name=$1 want=$2 text=$3
  shift 3
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  local out status
  out=$(env FORMIDEX_DISPLAY=headless "${env[@]}" timeout 20 "$@" 2>&1)
  status=$?
  if [ "$status" != "$want" ]; then
    echo "FAIL: $name: exit status $status, not $want" >&2
    echo "$out" | sed 's/^/    /' >&2
    failed=1
  elif ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: $name: no \"$text\" in:" >&2
    echo "$out" | sed 's/^/    /' >&2
    failed=1
  fi
}

printf 'x' >"$work/app.apt"
check "fdxide --help" 0 "usage: fdxide" -- "$ide" --help
check "fdxide unknown option" 2 "fdxide: unknown option --frobnicate." -- "$ide" --frobnicate
check "fdxide option without its value" 2 "fdxide: --exit-after needs a value." -- \
  "$ide" --exit-after
check "fdxide missing file" 1 "fdxide: $work/none.apt: no such file." -- \
  "$ide" --exit-after 10 "$work/none.apt"
check "fdxide -v value is no -d" 1 "fdxide: $work/none.apt: no such file." -- \
  "$ide" --exit-after 10 -vDemo "$work/none.apt"
check "fdxide -d names no file" 0 "" -- "$ide" --exit-after 10 -d Apps/Demo
# A batch job on a file that does not exist compiles and writes a new application.
check "fdxide -m on a missing file" 0 "" -- "$ide" -m "$work/new.apt"
if [ ! -s "$work/new.RUN" ]; then
  echo "FAIL: fdxide -m on a missing file wrote no new.RUN" >&2
  failed=1
fi
check "fdxide opens a sample" 0 "" -- "$ide" --exit-after 10 "$src/samples/forms.apt"
check "fdxide damaged file" 0 "" -- "$ide" --exit-after 10 "$work/app.apt"
check "fdxide headless without an end" 124 "end it with Ctrl+C, or give --exit-after MS." -- \
  timeout 2 "$ide"
check "fdxide sdl2 without a display" 1 "FORMIDEX_DISPLAY=sdl2: no display was found" \
  FORMIDEX_DISPLAY=sdl2 -- "$ide" --exit-after 10
check "fdxide screen size that is none" 0 \
  "FORMIDEX_SCREEN=huge is not a screen size such as 1024x768; using 1024x768." \
  FORMIDEX_SCREEN=huge -- "$ide" --exit-after 10
check "fdxide unknown back end" 0 "FORMIDEX_DISPLAY=dos is not known" FORMIDEX_DISPLAY=dos -- \
  "$ide" --exit-after 10

check "windemo --help" 0 "usage: windemo" -- "$demo" --help
check "windemo unknown option" 2 "windemo: unknown option --frobnicate." -- "$demo" --frobnicate
check "windemo sdl2 without a display" 1 "FORMIDEX_DISPLAY=sdl2: no display was found" \
  FORMIDEX_DISPLAY=sdl2 -- "$demo" --exit-after 10

check "xeldemo --help" 0 "usage: xeldemo" -- "$xel" --help
check "xeldemo without arguments" 2 "usage: xeldemo" -- "$xel"
check "xeldemo unknown option" 2 "xeldemo: unknown option -q." -- "$xel" -q
check "xeldemo missing file" 1 "xeldemo: cannot read $work/none.xel." -- "$xel" -f "$work/none.xel"
check "xeldemo number that is none" 1 "xeldemo: Price=cheap: the value is not a number." -- \
  "$xel" -i N:Price -a "Twice=Price * 2" Price=cheap
check "xeldemo date that is none" 1 "xeldemo: Shipped=soon: the value is not a date" -- \
  "$xel" -i D:Shipped -a "Later=Shipped + 1" Shipped=soon
check "xeldemo undeclared input" 1 "xeldemo: Qty is not an input item (declare it with -i)." -- \
  "$xel" -i N:Price -a "Twice=Price * 2" Price=2 Qty=3
check "xeldemo formula error" 1 "(at 2, length 0)." -- "$xel" -a "Bad=1+"
check "xeldemo good values" 0 "Twice = Price * 2 : Number -> 5" -- \
  "$xel" -i N:Price -a "Twice=Price * 2" Price=2.5

[ "$failed" = 0 ] && echo "command lines: usage, errors and exit statuses as they should be"
exit "$failed"
