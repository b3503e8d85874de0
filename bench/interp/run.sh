#!/bin/bash
# Runs the interpreter benchmark: four loops of 10 million iterations (integer sum, Number
# arithmetic, string concatenation, an internal function call per iteration), each as an
# application run by fdxexec40 and as the same loop in Lua 5.4 and Python 3 in the same run, and
# prints each time with the ratios (our time / theirs, lower is better).
# Usage: run.sh [build directory] [iterations]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
count=${2:-10000000}
# lua5.4 comes with the project's packages (tools/setup.sh).
. "$here/../../tools/setup.sh"
command -v lua5.4 >/dev/null || fdx_install_packages || exit 1
cmake --build "$build" --target fdxexec40 >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The best of three wall-clock runs of a command, in seconds.
best() {
  python3 - "$@" <<'PY'
import os, subprocess, sys, time
env = dict(os.environ, FORMIDEX_DISPLAY='headless')
best = 1e9
for _ in range(3):
    t0 = time.perf_counter()
    subprocess.run(sys.argv[1:], check=True, env=env)
    best = min(best, time.perf_counter() - t0)
print('%.3f' % best)
PY
}
for loop in sum number concat call; do
  python3 "$here/loops.py" kor $loop "$count" > "$tmp/$loop.apt"
  python3 "$here/loops.py" lua $loop "$count" > "$tmp/$loop.lua"
  python3 "$here/loops.py" py $loop "$count" > "$tmp/$loop.py"
  ours=$(best "$build/apps/fdxexec40/fdxexec40" "$tmp/$loop.apt")
  lua=$(best lua5.4 "$tmp/$loop.lua")
  py=$(best python3 "$tmp/$loop.py")
  awk -v l=$loop -v o=$ours -v a=$lua -v p=$py -v n=$count 'BEGIN {
    printf "%-7s fdxexec40 %7.3f s  lua5.4 %7.3f s  python3 %7.3f s  ratio/Python %5.2f  ratio/Lua %6.2f  (%d iterations)\n",
           l, o, a, p, o / p, o / a, n
  }'
done
