#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite through CTest.
set -u
source "$(dirname "$0")/tools/setup.sh"
fdx_install_packages || exit 1
fdx_build || exit 1
cd "$FDX_BUILD" || exit 1
ctest -j "$(nproc 2>/dev/null || echo 8)" --output-on-failure --timeout 600
