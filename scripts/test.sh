#!/usr/bin/env bash
# Builds lindra and runs every test: unit tests, end-to-end tests in a
# pseudo-terminal, and the piped tests; then the same suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the program built for
# 64-bit ARM Linux, its unit and piped tests run under qemu-aarch64.  The
# first suite also builds lindra.exe with mingw-w64 and tests it under Wine,
# and the unit tests of the writer's thread (its ring and the policy of a
# handle's writes) under ThreadSanitizer.
# Installs the Debian packages it needs when they are missing.
#
# The log holds what a person needs: each build's warnings and errors, each
# failing test with its output, and each suite's summary; the tests that
# pass are counted, not listed.  LINDRA_SKIP_SANITIZERS=1 and LINDRA_SKIP_ARM=1
# leave out the second and third suites; LINDRA_JOBS sets how many jobs run
# at once (all the processors by default).
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
install_missing_packages cmake g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev dosbox \
  googletest g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64 wine64 wine fp-compiler acl attr \
  dpkg-dev zip unzip lintian debootstrap

jobs=${LINDRA_JOBS:-$(nproc)}

# The page (the program as WebAssembly, cmake/web.cmake) and its tests in a
# real browser: clang's wasm32 target, wasm-ld, wasm-opt and the screen's
# font to build it; chromium, firefox-esr, node and puppeteer-core (from npm, at the
# version that tests/web/package-lock.json pins) to test it.  node and npm
# may come from elsewhere than Debian: Debian's are installed only when
# there are none.
install_missing_packages clang lld binaryen console-data chromium firefox-esr
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  install_missing_packages nodejs npm
fi
if [ ! -f tests/web/node_modules/.package-lock.json ] ||
   [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
fi

# Make's progress lines (but the link of a DOS program, which its segment's
# use follows), and ctest's for each test that starts or passes.
quiet_build() {
  awk '!/^\[ *[0-9]+%\] |^Consolidate compiler generated dependencies/ || /Linking [A-Z]+\.COM$/'
}
quiet_tests() {
  grep -v -E -e '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' \
    -e '^Internal ctest changing into directory|^Test project ' || true
}

run_suite() {
  local dir=$1; shift
  echo "== $dir"
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" | quiet_build
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 | quiet_tests
}

run_suite build -DLINDRA_TESTS=ON

# The sanitizer suite and the ARM one need only the first suite's program:
# they run side by side, each into a log of its own that is shown when both
# are done, so that their lines never mix.  The jobs are shared as their
# work is, about 5 to 3; a suite that runs alone has them all.
sanitize_jobs=$jobs
arm_jobs=$jobs
if [ "${LINDRA_SKIP_SANITIZERS:-0}" != 1 ] && [ "${LINDRA_SKIP_ARM:-0}" != 1 ] && [ "$jobs" -gt 1 ]; then
  sanitize_jobs=$(((jobs * 5 + 4) / 8))
  arm_jobs=$((jobs - sanitize_jobs))
fi
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
suites=()
if [ "${LINDRA_SKIP_SANITIZERS:-0}" != 1 ]; then
  jobs=$sanitize_jobs ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LINDRA_BIG_INPUT_GIB=1 \
    run_suite build-sanitize -DLINDRA_TESTS=ON -DLINDRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
    >"$logs/sanitize" 2>&1 &
  suites+=("$!:sanitize")
fi
# The DOS and Windows programs are the build machine's: the first suite
# builds and tests them, and a cross build leaves them out.  The ARM program
# is also compared with the first suite's on the same input.
if [ "${LINDRA_SKIP_ARM:-0}" != 1 ]; then
  jobs=$arm_jobs run_suite build-arm -DLINDRA_TESTS=ON -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
    -DLINDRA_REFERENCE_PROGRAM="$PWD/build/lindra" >"$logs/arm" 2>&1 &
  suites+=("$!:arm")
fi
failed=0
for suite in "${suites[@]}"; do
  wait "${suite%%:*}" || failed=1
  cat "$logs/${suite#*:}"
done

# The release as a user gets it: scripts/release.sh, its packages installed
# and run, the zip's programs in DOSBox and under Wine, through the first
# suite's tests (tests/release/release_test.sh).  LINDRA_SKIP_RELEASE=1
# leaves it out.
if [ "${LINDRA_SKIP_RELEASE:-0}" != 1 ]; then
  echo "== release"
  LINDRA_JOBS=$jobs tests/release/release_test.sh build || failed=1
fi
exit "$failed"
