#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite through CTest; then
# builds the sanitizer tree (ASan + UBSan, clang) and runs the whole suite again under it. Any
# sanitizer report fails the run, also one from a program a test starts.
set -u
source "$(dirname "$0")/tools/setup.sh"
fdx_install_packages || exit 1
jobs=$(nproc 2>/dev/null || echo 8)
start=$SECONDS

fdx_build || exit 1
(cd "$FDX_BUILD" && ctest -j "$jobs" --output-on-failure --timeout 600) || exit 1
echo "Plain tree: built and tested in $((SECONDS - start)) s."

fdx_build_sanitize || exit 1
reports="$FDX_BUILD_SANITIZE/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1"
(cd "$FDX_BUILD_SANITIZE" && ctest -j "$jobs" --output-on-failure --timeout 600)
rc=$?
if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer reports:" >&2
  for f in "$reports"/*; do
    echo "== $f" >&2
    cat "$f" >&2
  done
  rc=1
fi
echo "Plain and sanitizer trees: built and tested in $((SECONDS - start)) s."
exit $rc
