#!/bin/bash
# Runs the front-end benchmark on 100,000 statement lines and the whole compile of a generated
# application of 100,000 statement lines, each beside luac5.4 -p on the equivalent Lua program,
# and prints the figures with their ratios. Usage: run.sh [build directory]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
# luac5.4 comes with the project's packages (tools/setup.sh).
. "$here/../../tools/setup.sh"
command -v luac5.4 >/dev/null || fdx_install_packages || exit 1
cmake --build "$build" --target bench_compile >/dev/null
tmp=$(mktemp -d)
python3 "$here/statements.py" kor 100000 > "$tmp/kor.txt"
python3 "$here/statements.py" lua 100000 > "$tmp/prog.lua"
python3 "$here/statements.py" app 100000 > "$tmp/app.txt"
python3 "$here/statements.py" luaapp 100000 > "$tmp/app.lua"
luac() {
  python3 - "$1" <<'PY'
import subprocess, sys, time
best = 1e9
for _ in range(5):
    t0 = time.perf_counter()
    subprocess.run(['luac5.4', '-p', sys.argv[1]], check=True)
    best = min(best, time.perf_counter() - t0)
print('luac5.4 -p %.0f lines/s' % (100000 / best))
PY
}
ratio() {
  awk -v o="$(echo "$1" | awk '{print $3}')" -v p="$(echo "$2" | awk '{print $3}')" -v w="$3" \
    'BEGIN { printf "ratio: %s %.2f times as many lines per second\n", w, o / p }'
}
ours=$("$build/bench/compile/bench_compile" "$tmp/kor.txt")
theirs=$(luac "$tmp/prog.lua")
echo "$ours"
echo "$theirs"
ratio "$ours" "$theirs" "the front end parses"
ours=$("$build/bench/compile/bench_compile" --app "$tmp/app.txt")
theirs=$(luac "$tmp/app.lua")
echo "$ours"
echo "$theirs"
ratio "$ours" "$theirs" "the whole compile does"
rm -rf "$tmp"
