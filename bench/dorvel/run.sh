#!/bin/sh
# Runs the database client benchmark: fetching 1,000,000 rows of four columns through DbcFetch
# into select buffers, against a plain sqlite3_step loop and a plain libpq loop over the same
# rows. Starts a throw-away PostgreSQL cluster for the run and stops it afterwards.
#   bench/dorvel/run.sh [BUILD_DIR]      (default: build/ of the repository)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
prog=$build/bench/dorvel/bench_dorvel
[ -x "$prog" ] || { echo "build bench_dorvel first: cmake --build $build --target bench_dorvel" >&2; exit 1; }
state=$(mktemp -d /tmp/fdx-bench-state.XXXXXX)
trap 'sh "$root/tests/dorvel/pg_cluster.sh" stop "$state"; rm -rf "$state"' EXIT INT TERM
if sh "$root/tests/dorvel/pg_cluster.sh" start "$state"; then
  "$prog" "$(cat "$state/dir")" "$(cat "$state/user")"
else
  echo "PostgreSQL did not start; SQLite only" >&2
  "$prog"
fi
