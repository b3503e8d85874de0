#!/bin/bash
# Two fdxexec40 runs on the headless screen hold a DDE conversation through the bridge:
# samples/ddeclient.apt links a field to samples/ddeserver.apt's price, requests it, executes
# "[Buy(3)]" and ends the server with "[Quit]"; both write what they did to their log files.
# Usage: dde_two_programs_test.sh FDXEXEC40 SOURCE_DIR
set -u
exe=$1
src=$2
server=
work=$(mktemp -d /tmp/fdx-dde-two-XXXXXX)
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
export FORMIDEX_DISPLAY=headless
export FORMIDEX_DDE_DIR=$work/rendezvous
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
# Every failure shows both programs' logs and what they printed, and how long the run took.
start=$(date +%s.%N)
fail() {
  echo "FAIL: $* (after $(awk "BEGIN { print $(date +%s.%N) - $start }") s)"
  for f in server.log client.log server.out client.out; do
    echo "--- $f"
    cat "$work/$f" 2>/dev/null
  done
  echo "--- rendezvous"
  ls -la "$FORMIDEX_DDE_DIR" 2>/dev/null
  exit 1
}

"$exe" "$src/samples/ddeserver.apt" "$work/server.log" > "$work/server.out" 2>&1 &
server=$!
for _ in $(seq 100); do
  [ -S "$FORMIDEX_DDE_DIR/$server" ] && break
  sleep 0.1
done
[ -S "$FORMIDEX_DDE_DIR/$server" ] || fail "the server never registered"
[ "$(stat -c %a "$FORMIDEX_DDE_DIR")" = 700 ] || fail "the rendezvous directory is not owner-only"

timeout 60 "$exe" "$src/samples/ddeclient.apt" "$work/client.log" > "$work/client.out" 2>&1 ||
  fail "the client failed: $(cat "$work/client.out")"
for _ in $(seq 100); do
  kill -0 $server 2>/dev/null || break
  sleep 0.1
done
kill -0 $server 2>/dev/null && fail "the server did not end on [Quit]"
wait $server || fail "the server failed: $(cat "$work/server.out")"

# The logs' lines end in CR LF.
sed -i 's/\r$//' "$work/client.log" "$work/server.log"
price='[0-9]+\.[0-9]{2}'
grep -Eq "^link $price\$" "$work/client.log" || fail "no hot-link data reached the field"
grep -Eq "^request $price\$" "$work/client.log" || fail "the request had no answer"
grep -q "^execute Executed\$" "$work/client.log" || fail "the execute was not acknowledged"
grep -Eq "^shown $price\$" "$work/client.log" || fail "the field does not show the price"
grep -q "^executed \[Buy(3)\]\$" "$work/server.log" || fail "the server did not run [Buy(3)]"
grep -q "^executed \[Quit\]\$" "$work/server.log" || fail "the server did not run [Quit]"
[ -z "$(ls -A "$FORMIDEX_DDE_DIR")" ] || fail "a program left its socket behind"
echo "PASS"
