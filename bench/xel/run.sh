#!/bin/sh
# Runs the formula benchmark and the same formulas in Python's eval with decimal numbers, one
# after the other, and prints both with the ratio. Usage: run.sh [build directory]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
cmake --build "$build" --target bench_xel >/dev/null
ours=$("$build/bench/xel/bench_xel")
theirs=$(python3 "$here/decimal_eval.py")
echo "$ours"
echo "$theirs"
o=$(echo "$ours" | awk '/xel both/ {print $3}')
p=$(echo "$theirs" | awk '/python both/ {print $3}')
awk -v o="$o" -v p="$p" 'BEGIN { printf "ratio: xel parses and evaluates %.1f times as many formulas per second\n", o / p }'
