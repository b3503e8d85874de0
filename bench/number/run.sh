#!/bin/sh
# Runs the number benchmark (the 13-byte decimal beside GCC's _Decimal128 in the same run,
# ratios printed) and then the same 15-digit loop in Python's decimal, with the ratio of
# Python's time over ours. Usage: run.sh [build directory]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
cmake --build "$build" --target bench_number >/dev/null
ours=$("$build/bench/number/bench_number")
theirs=$(python3 "$here/decimal_loop.py")
echo "$ours" | grep -v '^check'
echo "$theirs"
oa=$(echo "$ours" | awk '/^15 digits add/ {print $5}')
om=$(echo "$ours" | awk '/^15 digits mul/ {print $5}')
pa=$(echo "$theirs" | awk '/decimal add/ {print $5}' | tr -d '(')
pm=$(echo "$theirs" | awk '/decimal mul/ {print $5}' | tr -d '(')
awk -v oa="$oa" -v om="$om" -v pa="$pa" -v pm="$pm" 'BEGIN {
  printf "ratio add: Python decimal takes %.1f times as long\n", pa / oa
  printf "ratio mul: Python decimal takes %.1f times as long\n", pm / om
}'
