#!/usr/bin/env bash
# Builds the sanitizer tree (clang, ASan + UBSan, libFuzzer) into its own folder and runs every
# fuzz target on its seeds for the given time (default 60 s), several at once. What a target
# finds new goes to its corpus folder in the tree; a fault leaves its input in
# build-sanitize/fuzz-artifacts and makes the script fail.
#   tools/fuzz.sh [seconds]
set -u
seconds=${1:-60}
source "$(dirname "$0")/setup.sh"
fdx_install_packages || exit 1
fdx_build_sanitize || exit 1

list="$FDX_BUILD_SANITIZE/fuzz_targets.txt"
artifacts="$FDX_BUILD_SANITIZE/fuzz-artifacts"
logs="$FDX_BUILD_SANITIZE/fuzz-logs"
mkdir -p "$artifacts" "$logs"
jobs=$(nproc 2>/dev/null || echo 8)

run_one() {   # name seed-folder
  local name=$1 seeds=${2:-}
  local prog
  prog=$(find "$FDX_BUILD_SANITIZE/tests" -type f -name "$name" -perm -u+x | head -1)
  [ -n "$prog" ] || { echo "$name: not built" >&2; return 1; }
  local corpus="$FDX_BUILD_SANITIZE/fuzz-corpus/$name"
  mkdir -p "$corpus"
  if FORMIDEX_DISPLAY=headless "$prog" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 \
       -artifact_prefix="$artifacts/$name-" "$corpus" $seeds >"$logs/$name.log" 2>&1; then
    echo "$name: $(grep -o 'Done [0-9]* runs' "$logs/$name.log" | cut -d' ' -f2) runs, no fault"
  else
    echo "$name: FAULT (see $logs/$name.log)"
    return 1
  fi
}
export -f run_one
export FDX_BUILD_SANITIZE seconds artifacts logs

failed=0
while read -r line; do
  [ -n "$line" ] && printf '%s\n' "$line"
done <"$list" | xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ || failed=1
[ $failed -eq 0 ] && echo "Every fuzz target ran ${seconds} s without a fault." || echo "A fuzz target found a fault." >&2
exit $failed
