#!/bin/sh
# Runs the number benchmark and the same loop in Python's decimal, one after the other, and
# prints the ratio of their times (Python's time over ours). Usage: run.sh [build directory]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
cmake --build "$build" --target bench_number >/dev/null
ours=$("$build/bench/number/bench_number")
theirs=$(python3 "$here/decimal_loop.py")
echo "$ours" | grep -v '^check'
echo "$theirs"
oa=$(echo "$ours" | awk '/number add/ {print $3}')
om=$(echo "$ours" | awk '/number mul/ {print $3}')
pa=$(echo "$theirs" | awk '/decimal add/ {print $3}')
pm=$(echo "$theirs" | awk '/decimal mul/ {print $3}')
awk -v oa="$oa" -v om="$om" -v pa="$pa" -v pm="$pm" 'BEGIN {
  printf "ratio add: Python decimal takes %.1f times as long\n", pa / oa
  printf "ratio mul: Python decimal takes %.1f times as long\n", pm / om
}'
