#!/usr/bin/env bash
# ./run.sh builds only the program it starts and keeps the build tool's "nothing to do" chatter
# to itself. cmake is replaced by a stand-in on PATH that records how it was called and answers
# as an up-to-date build does; the IDE itself runs for real, on the headless screen.
# Usage: run_sh_test.sh SOURCE-DIR
set -u
src=${1:?usage: run_sh_test.sh SOURCE-DIR}
[ -x "$src/build/apps/fdxide/fdxide" ] || { echo "SKIP: $src/build/apps/fdxide/fdxide is not built"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$CMAKE_CALLS"
case " $* " in
  *" --build "*) echo "[0/2] Re-checking globbed directories..."; echo "ninja: no work to do." ;;
esac
exit 0
FAKE
chmod +x "$work/bin/cmake"
printf '[Formidex]\nShowlogo=0\n' >"$work/win.ini"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" CMAKE_CALLS="$work/calls" \
      FORMIDEX_WININI="$work/win.ini" bash "$src/run.sh" 2>&1)
status=$?
fail() { echo "FAIL: $*" >&2; echo "$out" | sed 's/^/    /' >&2; exit 1; }
[ "$status" = 0 ] || fail "run.sh ended with $status"
grep -q "Re-checking globbed directories\|no work to do" <<<"$out" && fail "build chatter shown"
grep -q -- "--build .* --target fdxide" "$work/calls" || fail "run.sh did not build fdxide alone: $(cat "$work/calls")"
grep -q "^Screenshot: " <<<"$out" || fail "the IDE did not run"
echo "run.sh: builds the IDE alone, quietly, and starts it"
