#!/usr/bin/env bash
# Builds the release artefacts and leaves them in one folder, release/:
#   lindra-linux-x86_64   the POSIX program for x86-64 Linux
#   lindra-linux-aarch64  the same for 64-bit ARM Linux (cross-built)
#   LINDRA.COM            the DOS program
#   lindra.exe            the Windows program, when the build found its
#                         cross compiler (x86_64-w64-mingw32-g++)
#   lindra.1              the manual page
#   lindra-batch-linux-x86_64, lindra-batch-linux-aarch64, lindra-batch.exe,
#   lindra-batch.1        the same for lindra-batch, the command-line
#                         program for many files
#   web/                  the page: index.html and the files beside it, the
#                         program as WebAssembly in a web page
# The programs are built as the tests build them, without the tests, and
# stripped.  Installs the Debian packages it needs when they are missing.
# Ends with 1, naming it, when a program that should be there was not built.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing_packages cmake g++ make g++-aarch64-linux-gnu
install_missing_packages clang lld binaryen console-data  # the page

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

# Each release file and where the builds left it.
declare -A from=(
  [lindra-linux-x86_64]=build-release/stage/bin/lindra
  [lindra-linux-aarch64]=build-release-arm/stage/bin/lindra
  [LINDRA.COM]=build-release/stage/share/lindra/LINDRA.COM
  [lindra.1]=doc/lindra.1
  [lindra-batch-linux-x86_64]=build-release/stage/bin/lindra-batch
  [lindra-batch-linux-aarch64]=build-release-arm/stage/bin/lindra-batch
  [lindra-batch.1]=doc/lindra-batch.1
)
if grep -q '^LINDRA_MINGW_CXX:[A-Z]*=/' build-release/CMakeCache.txt; then
  from[lindra.exe]=build-release/stage/share/lindra/lindra.exe
  from[lindra-batch.exe]=build-release/stage/share/lindra/lindra-batch.exe
fi

out=release
rm -rf "$out"
mkdir "$out"
for name in "${!from[@]}"; do
  if [ ! -f "${from[$name]}" ]; then
    echo "release.sh: $name was not built (no ${from[$name]})" >&2
    exit 1
  fi
  cp "${from[$name]}" "$out/$name"
done
if [ ! -f build-release/web/index.html ]; then
  echo "release.sh: web/ was not built (no build-release/web/index.html)" >&2
  exit 1
fi
cp -r build-release/web "$out/web"
ls -l "$out" "$out/web"
