#!/usr/bin/env bash
# Builds the release artefacts and leaves them in one folder, release/ (or
# the folder given as the argument: scripts/release.sh [OUT]):
#   lindra-linux-x86_64   the POSIX program for x86-64 Linux
#   lindra-linux-aarch64  the same for 64-bit ARM Linux (cross-built)
#   LINDRA.COM            the DOS program
#   lindra.exe            the Windows program (x86_64-w64-mingw32-g++)
#   lindra.1              the manual page
#   lindra-batch-linux-x86_64, lindra-batch-linux-aarch64, lindra-batch.exe,
#   lindra-batch.1        the same for lindra-batch, the command-line
#                         program for many files
# and, for those who install rather than copy a program:
#   lindra_VERSION_amd64.deb, lindra_VERSION_arm64.deb
#                         the Debian packages (scripts/deb.sh)
#   lindra-dos-windows-VERSION.zip
#                         LINDRA.COM, lindra.exe, lindra-batch.exe and a
#                         README.TXT (packaging/zip/) that says how to run them
#   lindra-VERSION.tar.gz the source (git archive of HEAD)
#   web/                  the page: index.html and the files beside it, the
#                         program as WebAssembly in a web page
#   SHA256SUMS            the checksums of all of these
# VERSION is the CMake project's.  The loose programs are built as the tests
# build them, without the tests, statically linked and stripped.  Installs
# the Debian packages it needs when they are missing.  Ends with 1, naming
# it, when a program that should be there was not built.
set -euo pipefail
out=${1:+$(realpath -m "$1")}
cd "$(dirname "$0")/.."
out=${out:-release}
# The folder is emptied first: only one that a release made, or release/.
if [ -e "$out" ] && [ "$out" != release ] && [ ! -f "$out/SHA256SUMS" ]; then
  echo "release.sh: $out is there and holds no release; name a new folder" >&2
  exit 2
fi
source scripts/packages.sh
install_missing_packages cmake g++ make g++-aarch64-linux-gnu g++-mingw-w64-x86-64 dpkg-dev zip git
install_missing_packages clang lld binaryen console-data  # the page

jobs=${LINDRA_JOBS:-$(nproc)}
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
  [lindra.exe]=build-release/stage/share/lindra/lindra.exe
  [lindra-batch.exe]=build-release/stage/share/lindra/lindra-batch.exe
)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build-release/CMakeCache.txt)

rm -rf "$out"
mkdir -p "$out"
for name in "${!from[@]}"; do
  if [ ! -f "${from[$name]}" ]; then
    echo "release.sh: $name was not built (no ${from[$name]})" >&2
    exit 1
  fi
  cp "${from[$name]}" "$out/$name"
done

for arch in amd64 arm64; do
  scripts/deb.sh "$arch" "$out" >/dev/null
done

# The DOS and Windows programs in one archive, with the how-to in DOS's
# line ends.
zip_dir=build-release/zip
rm -rf "$zip_dir"
mkdir -p "$zip_dir"
cp "$out/LINDRA.COM" "$out/lindra.exe" "$out/lindra-batch.exe" "$zip_dir/"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/zip/README.TXT >"$zip_dir/README.TXT"
(cd "$zip_dir" && zip -q -X ../lindra-dos-windows.zip LINDRA.COM lindra.exe lindra-batch.exe README.TXT)
mv build-release/lindra-dos-windows.zip "$out/lindra-dos-windows-$version.zip"

git archive --format=tar.gz --prefix="lindra-$version/" -o "$out/lindra-$version.tar.gz" HEAD

# The web page.
if [ ! -f build-release/web/index.html ]; then
  echo "release.sh: web/ was not built (no build-release/web/index.html)" >&2
  exit 1
fi
rm -rf "$out/web"
cp -r build-release/web "$out/web"

(cd "$out" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort |
  xargs sha256sum >SHA256SUMS)
ls -l "$out"
