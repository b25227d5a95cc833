#!/usr/bin/env bash
# Builds lindra and runs every test: unit tests, end-to-end tests in a
# pseudo-terminal, and the piped tests; then the same suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the program built for
# 64-bit ARM Linux, its unit and piped tests run under qemu-aarch64.  The
# first suite also builds lindra.exe with mingw-w64 and tests it under Wine.
# Installs the Debian packages it needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
install_missing_packages cmake g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev dosbox \
  googletest g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64 wine64 wine fp-compiler

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

run_suite build -DLINDRA_TESTS=ON
if [ "${LINDRA_SKIP_SANITIZERS:-0}" != 1 ]; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LINDRA_BIG_INPUT_GIB=1 \
    run_suite build-sanitize -DLINDRA_TESTS=ON -DLINDRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
fi
# The DOS and Windows programs are the build machine's: the first suite
# builds and tests them.  The ARM program is also compared with the first
# suite's on the same input.
if [ "${LINDRA_SKIP_ARM:-0}" != 1 ]; then
  run_suite build-arm -DLINDRA_TESTS=ON -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
    -DLINDRA_DOS=OFF -DLINDRA_WINDOWS=OFF -DLINDRA_REFERENCE_PROGRAM="$PWD/build/lindra"
fi
