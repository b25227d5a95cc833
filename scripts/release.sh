#!/usr/bin/env bash
# Builds the release artefacts and leaves them in one folder, release/:
#   lindra-linux-x86_64   the POSIX program for x86-64 Linux
#   lindra-linux-aarch64  the same for 64-bit ARM Linux (cross-built)
#   LINDRA.COM            the DOS program
#   lindra.1              the manual page
# and whatever else the build installs beside LINDRA.COM in share/lindra/
# (such as the Windows program, when its cross compiler is installed).
# The programs are built as the tests build them, without the tests, and
# stripped.  Installs the Debian packages it needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing_packages cmake g++ make g++-aarch64-linux-gnu

jobs=$(nproc)
# Builds in folder $1 with the CMake options after it, and installs the
# result, stripped, into $1/stage.
stage() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DLINDRA_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  rm -rf "$dir/stage"
  cmake --install "$dir" --prefix "$dir/stage" --strip >/dev/null
}

stage build-release
# The other machines' programs (DOS, Windows) come from the first build.
stage build-release-arm -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DLINDRA_DOS=OFF -DLINDRA_WINDOWS=OFF

out=release
rm -rf "$out"
mkdir "$out"
cp build-release/stage/bin/lindra "$out/lindra-linux-x86_64"
cp build-release-arm/stage/bin/lindra "$out/lindra-linux-aarch64"
cp build-release/stage/share/lindra/* "$out/"
cp doc/lindra.1 "$out/"
ls -l "$out"
