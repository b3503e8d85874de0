# Shared by run.sh and test.sh: installs the Debian packages the build and the tests use when
# they are missing, then configures and builds everything in build/.
# Sourced, not run: it sets FDX_ROOT and FDX_BUILD for the caller.

FDX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
FDX_BUILD="$FDX_ROOT/build"
FDX_BUILD_SANITIZE="$FDX_ROOT/build-sanitize"   # the ASan + UBSan tree of tools/fuzz.sh and CI

# Every package the build, the tests and the demos need.
FDX_PACKAGES=(
  g++ cmake ninja-build pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libfreetype-dev fonts-liberation2 libpng-dev zlib1g-dev libffi-dev
  libsqlite3-dev libpq-dev postgresql
  xvfb xdotool xclip x11-utils imagemagick poppler-utils
  clang libclang-rt-dev llvm
  lua5.4
)

fdx_install_packages() {
  local missing=()
  local p
  for p in "${FDX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Formidex needs these Debian packages. Run as root:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || return 1
  apt-get install -y -qq "${missing[@]}" || return 1
}

# Configures and builds: everything, or only the targets named (run.sh builds just the programs
# it starts). The build tool's chatter when there is nothing to do stays out of the way.
fdx_build() {
  local jobs
  jobs=$(nproc 2>/dev/null || echo 8)
  cmake -S "$FDX_ROOT" -B "$FDX_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || return 1
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$FDX_BUILD" -j "$jobs" "${targets[@]}" 2>&1 |
    grep -v -e '^\[0/[0-9]*\] Re-checking globbed directories' -e '^ninja: no work to do\.$'
  return "${PIPESTATUS[0]}"
}

# The sanitizer tree: everything built by clang with AddressSanitizer and UndefinedBehaviorSanitizer,
# the fuzz targets with libFuzzer.
fdx_build_sanitize() {
  local jobs
  jobs=$(nproc 2>/dev/null || echo 8)
  CC=clang CXX=clang++ cmake -S "$FDX_ROOT" -B "$FDX_BUILD_SANITIZE" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFDX_SANITIZE=ON >/dev/null || return 1
  cmake --build "$FDX_BUILD_SANITIZE" -j "$jobs" || return 1
}
