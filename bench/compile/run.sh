#!/bin/sh
# Runs the front-end benchmark on 100,000 statement lines and luac5.4 -p on the equivalent Lua
# program, and prints both with the ratio. Usage: run.sh [build directory]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
command -v luac5.4 >/dev/null || sudo apt-get install -y lua5.4 >/dev/null || apt-get install -y lua5.4 >/dev/null
cmake --build "$build" --target bench_compile >/dev/null
tmp=$(mktemp -d)
python3 "$here/statements.py" kor 100000 > "$tmp/kor.txt"
python3 "$here/statements.py" lua 100000 > "$tmp/prog.lua"
ours=$("$build/bench/compile/bench_compile" "$tmp/kor.txt")
theirs=$(python3 - "$tmp/prog.lua" <<'PY'
import subprocess, sys, time
best = 1e9
for _ in range(5):
    t0 = time.perf_counter()
    subprocess.run(['luac5.4', '-p', sys.argv[1]], check=True)
    best = min(best, time.perf_counter() - t0)
print('luac5.4 -p %.0f lines/s' % (100000 / best))
PY
)
echo "$ours"
echo "$theirs"
o=$(echo "$ours" | awk '{print $3}')
p=$(echo "$theirs" | awk '{print $3}')
awk -v o="$o" -v p="$p" 'BEGIN { printf "ratio: the front end parses %.2f times as many lines per second\n", o / p }'
rm -rf "$tmp"
