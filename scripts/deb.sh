#!/usr/bin/env bash
# Makes the Debian package of lindra for one architecture, amd64 or arm64
# (cross-built with Debian's g++-aarch64-linux-gnu), and leaves it in OUT:
#   scripts/deb.sh ARCH OUT            OUT/lindra_VERSION_ARCH.deb
# It holds /usr/bin/lindra and /usr/bin/lindra-batch, linked against the
# system's C and C++ libraries and built with Debian's hardening flags
# (dpkg-buildflags), their man pages, the copyright file and the changelog;
# packaging/deb/ holds the package's own files.  The version is the CMake
# project's.  Builds in build-deb-ARCH, a folder of its own: the static
# programs of release/ are the other builds'.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=$1
out=$(realpath "$2")
umask 022

case $arch in
  amd64) cross=() ;;
  arm64) cross=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake) ;;
  *) echo "deb.sh: no package for the architecture $arch (amd64, arm64)" >&2; exit 2 ;;
esac
dir=build-deb-$arch

# Debian's flags for the architecture, all hardening on (bindnow among it);
# the optimisation is theirs too, so the build type adds only -DNDEBUG.
export DEB_HOST_ARCH=$arch DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$dir" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DLINDRA_STATIC=OFF \
  -DLINDRA_TESTS=OFF -DLINDRA_DOS=OFF -DLINDRA_WINDOWS=OFF >/dev/null
cmake --build "$dir" -j "${LINDRA_JOBS:-$(nproc)}" --target lindra lindra-batch
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$dir/CMakeCache.txt"; }
version=$(cache_value CMAKE_PROJECT_VERSION)
strip=$(cache_value CMAKE_STRIP)
readelf=$(cache_value CMAKE_READELF)

root=$PWD/$dir/root
rm -rf "$root"
DESTDIR=$root cmake --install "$dir" --prefix /usr >/dev/null
# As dh_strip does: no symbols, no .comment or .note section.
for program in "$root"/usr/bin/*; do
  "$strip" --remove-section=.comment --remove-section=.note --strip-unneeded "$program"
done
gzip -9n "$root"/usr/share/man/man1/*.1
doc=$root/usr/share/doc/lindra
mkdir -p "$doc" "$root/usr/share/lintian/overrides"
cp packaging/deb/copyright "$doc/copyright"
gzip -9nc packaging/deb/changelog >"$doc/changelog.gz"
cp packaging/deb/lintian-overrides "$root/usr/share/lintian/overrides/lindra"

# The dependencies: for amd64 dpkg-shlibdeps's; for arm64, whose libraries
# dpkg-shlibdeps cannot read here, from the programs' own needs (see
# deb-depends.sh), which are checked to be met by Debian 12's arm64 libraries.
if [ "$arch" = amd64 ]; then
  mkdir -p "$dir/shlibdeps/debian"
  printf 'Source: lindra\n\nPackage: lindra\nArchitecture: amd64\n' >"$dir/shlibdeps/debian/control"
  depends=$(cd "$dir/shlibdeps" && dpkg-shlibdeps -O "$root"/usr/bin/* 2>&1 |
    sed -n 's/^shlibs:Depends=//p')
  ours=$(scripts/deb-depends.sh "$readelf" "$root"/usr/bin/*)
  if [ "$depends" != "$ours" ]; then
    echo "deb.sh: dpkg-shlibdeps gives \"$depends\", deb-depends.sh \"$ours\"" >&2
    exit 1
  fi
else
  depends=$(scripts/deb-depends.sh --check /usr/aarch64-linux-gnu/lib "$readelf" "$root"/usr/bin/*)
fi
[ -n "$depends" ] || { echo "deb.sh: no dependencies found" >&2; exit 1; }

mkdir -p "$root/DEBIAN"
size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
  -e "s/@DEPENDS@/$depends/" packaging/deb/control >"$root/DEBIAN/control"
(cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

# Every file dated as the changelog's entry, so that the same source gives
# the same package.
epoch=$(date -d "$(sed -n 's/^ -- .*>  //p' packaging/deb/changelog | head -n 1)" +%s)
find "$root" -exec touch --no-dereference -d "@$epoch" {} +
mkdir -p "$out"
SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz --build "$root" \
  "$out/lindra_${version}_$arch.deb" >/dev/null
echo "$out/lindra_${version}_$arch.deb"
