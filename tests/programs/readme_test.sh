#!/usr/bin/env bash
# The READMEs name only what the build makes: every build/... path they mention exists, each
# program among them answers --help, and the commands they show run as shown.
# Usage: readme_test.sh SOURCE-DIR BUILD-DIR
set -u
src=${1:?usage: readme_test.sh SOURCE-DIR BUILD-DIR}
build=$(cd "${2:?usage: readme_test.sh SOURCE-DIR BUILD-DIR}" && pwd)
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
# Each program of the README's table is named by the path the build puts it at.
while read -r name; do
  [[ "$name" == build/* ]] || fail "the README's table names \`$name\`, not where the build puts it"
done < <(grep -o '^| `[^`]*`' "$src/README.md" | sed 's/^| `//; s/`$//')
paths=$(grep -oh 'build/[A-Za-z0-9_./-]*[A-Za-z0-9_]' "$src/README.md" "$src/apps/xeldemo/README.md" | sort -u)
[ -n "$paths" ] || fail "the READMEs name no program under build/"
for p in $paths; do
  case "$p" in build/screenshots/*) continue ;; esac   # written by run.sh when it runs
  f="$build/${p#build/}"
  [ -e "$f" ] || { fail "$p is named in a README but the build has no $f"; continue; }
  if [ -x "$f" ] && [ -f "$f" ] && [[ "$f" != *.so ]]; then
    FORMIDEX_DISPLAY=headless timeout 20 "$f" --help >/dev/null 2>&1 || fail "$p --help does not answer"
  fi
done
# The example of apps/xeldemo/README.md, run as written there.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
out=$("$build/apps/xeldemo/xeldemo" -i N:Price -i N:Qty -i S:City -a "Total=Price * Qty" \
  -a "Label=StrUpper(City) || ': ' || NumberToStr(Total(), 2)" -o q.xel Price=19.95 Qty=3 City=Lisbon)
grep -qx "Label = StrUpper(City) || ': ' || NumberToStr(Total(), 2) : String -> 'LISBON: 59.85'" \
  <<<"$out" || fail "the xeldemo example gives: $out"
[ "$failed" = 0 ] && echo "READMEs: every program they name is built and answers"
exit "$failed"
