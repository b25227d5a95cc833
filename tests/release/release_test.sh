#!/usr/bin/env bash
# The release as a user gets it: makes it with scripts/release.sh (into
# build-release-test/release), then
#   - checks its names, versions and SHA256SUMS, and lintian on both packages
#     (no error, no warning, no informational tag that is not overridden);
#   - installs the amd64 package with apt into a fresh Debian 12 root
#     (debootstrap, as root; without network), runs lindra and lindra-batch
#     there from PATH on a file and compares their output with the release's
#     own programs', finds the man page with `man -w`, removes the package and
#     checks that no file of it is left;
#   - runs the arm64 package's programs, taken out with dpkg-deb -x, under
#     qemu-aarch64 on the same file;
#   - runs the zip's LINDRA.COM in DOSBox and its lindra.exe and
#     lindra-batch.exe under Wine, through the DOS and Windows tests of the
#     test build BUILD (tests/dos/, tests/windows/).
#   tests/release/release_test.sh [BUILD]      (BUILD: build by default)
# A part whose tool is missing is skipped with a line that says so.  The
# Debian 12 base system is fetched once and kept in build-release-test/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD
build=$(realpath "${1:-build}")
work=$source/build-release-test
mkdir -p "$work"
started=$SECONDS

failures=0
fail() {
  echo "release test: FAILED: $*"
  failures=$((failures + 1))
}
skip() { echo "release test: skipped: $*"; }
# Says that a part passed, when no check failed since the last part.
counted=0
passed() {
  [ "$failures" -ne "$counted" ] || echo "release test: ok: $*"
  counted=$failures
}
have() { command -v "$1" >/dev/null; }

# In a folder of the test's own, so that a release/ made by hand stays.
out=$work/release
if ! scripts/release.sh "$out" >"$work/release.log" 2>&1; then
  cat "$work/release.log"
  echo "release test: FAILED: scripts/release.sh"
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build-release/CMakeCache.txt)
amd64_deb=$out/lindra_${version}_amd64.deb
arm64_deb=$out/lindra_${version}_arm64.deb
zip=$out/lindra-dos-windows-$version.zip
tarball=$out/lindra-$version.tar.gz

# What a release holds, under names with the project's version.
for file in "$amd64_deb" "$arm64_deb" "$zip" "$tarball" "$out/SHA256SUMS"; do
  [ -f "$file" ] || fail "the release has no ${file##*/}"
done
for deb in "$amd64_deb" "$arm64_deb"; do
  [ -f "$deb" ] || continue
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
    fail "${deb##*/} is of version $(dpkg-deb -f "$deb" Version)"
done
(cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the release"
listed=$(cut -d' ' -f3 "$out/SHA256SUMS" | LC_ALL=C sort)
present=$(cd "$out" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort)
[ "$listed" = "$present" ] || fail "SHA256SUMS lists $listed; the release holds $present"
# (Each command's output is read whole before grep looks at it: grep -q
# stops at the first match, and under pipefail the writer's broken pipe
# would count as a failure.)
project_line=$(tar -xzOf "$tarball" "lindra-$version/CMakeLists.txt" | grep "^project(") || true
[[ $project_line == "project(lindra VERSION $version "* ]] ||
  fail "${tarball##*/} is not the source of lindra $version"
passed "the release holds version $version's files and their SHA256SUMS"

if have lintian; then
  # --fail-on info: an informational tag counts unless it is overridden.
  if ! said=$(lintian --display-info --fail-on error,warning,info "$amd64_deb" "$arm64_deb" 2>&1); then
    grep -v 'running with root privileges' <<<"$said" || true
    fail "lintian reports a tag on the packages"
  fi
  passed "lintian $(lintian --version | cut -d' ' -f2): no tag on either package but those overridden"
else
  skip "lintian is not installed"
fi

# One file in DOS text, with the style's own quote and a byte beyond ASCII,
# and what the release's own programs make of it.
sample=$work/sample
rm -rf "$sample"
mkdir -p "$sample"
printf 'Welcome to the board!\r\nSay "hi" to \xb0\xb1\xb2 sysop\r\n\r\nHave fun.\r\n' >"$sample/notes.txt"
convert() { # DIR: lindra and lindra-batch, those of PATH, convert DIR/notes.txt
  (cd "$1" && printf '%s\n' notes.txt lindra.pps | lindra -SL >/dev/null &&
    lindra-batch -SL -o batch.pps notes.txt)
}
release_bin=$work/release-bin
mkdir -p "$release_bin"
ln -sf "$out/lindra-linux-x86_64" "$release_bin/lindra"
ln -sf "$out/lindra-batch-linux-x86_64" "$release_bin/lindra-batch"
PATH=$release_bin:$PATH convert "$sample"
expected_lindra=$(od -An -tx1 "$sample/lindra.pps")
expected_batch=$(od -An -tx1 "$sample/batch.pps")
same_output() { # DIR WHERE
  [ "$(od -An -tx1 "$1/lindra.pps" 2>/dev/null)" = "$expected_lindra" ] ||
    fail "lindra $2 wrote other bytes than the release's program"
  [ "$(od -An -tx1 "$1/batch.pps" 2>/dev/null)" = "$expected_batch" ] ||
    fail "lindra-batch $2 wrote other bytes than the release's program"
}

# The amd64 package in a fresh Debian 12.
if [ "$(id -u)" -ne 0 ]; then
  skip "installing the amd64 package needs root (debootstrap, chroot)"
elif ! have debootstrap || ! have unshare; then
  skip "debootstrap or unshare is not installed"
else
  base=$work/debian12-minbase.tgz
  if [ ! -f "$base" ]; then
    # The Debian mirror this machine's apt uses.
    mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
    [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list)
    debootstrap --variant=minbase --include=man-db --make-tarball="$base.part" bookworm \
      "$work/debootstrap" "$mirror" >"$work/debootstrap.log" 2>&1 && mv "$base.part" "$base" ||
      { cat "$work/debootstrap.log"; fail "debootstrap could not fetch Debian 12"; }
    rm -rf "$work/debootstrap"
  fi
  root=$work/root
  rm -rf "$root"
  if [ -f "$base" ] &&
    debootstrap --variant=minbase --include=man-db --unpack-tarball="$base" bookworm "$root" \
      >"$work/debootstrap.log" 2>&1; then
    cp "$amd64_deb" "$root/tmp/"
    mkdir -p "$root/tmp/sample"
    cp "$sample/notes.txt" "$root/tmp/sample/"
    # The files of the system, but for those that apt, dpkg and man-db keep
    # for themselves, and the test's own in /tmp.
    cat >"$root/tmp/files.sh" <<'EOF'
find / -xdev \( -path /proc -o -path /tmp -o -path /var/lib/dpkg -o -path /var/lib/apt \
  -o -path /var/cache -o -path /var/log \) -prune -o -print | LC_ALL=C sort
EOF
    # Without network: the package needs nothing that Debian 12 lacks.  The
    # root's /proc and /dev/pts are mounted for apt, in a mount namespace
    # of its own that ends with the command.
    in_root() {
      unshare --net --mount --fork /bin/sh -c '
        mount -t proc proc "$1/proc" && mount -t devpts -o newinstance devpts "$1/dev/pts" &&
        exec chroot "$1" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LC_ALL=C.UTF-8 \
          DEBIAN_FRONTEND=noninteractive /bin/sh -c "$2"' sh "$root" "$1"
    }
    in_root 'sh /tmp/files.sh' >"$work/before"
    if in_root "apt-get install -y -q /tmp/${amd64_deb##*/}" >"$work/apt.log" 2>&1; then
      in_root 'sh /tmp/files.sh' >"$work/installed"
      grep -qx /usr/share/man/man1/lindra.1.gz "$work/installed" ||
        fail "the installed system has no /usr/share/man/man1/lindra.1.gz"
      where=$(in_root 'command -v lindra; command -v lindra-batch' | tr '\n' ' ')
      [ "$where" = "/usr/bin/lindra /usr/bin/lindra-batch " ] ||
        fail "the installed programs are not on PATH ($where)"
      in_root 'cd /tmp/sample && printf "%s\n" notes.txt lindra.pps | lindra -SL >/dev/null &&
        lindra-batch -SL -o batch.pps notes.txt' || fail "the installed programs failed"
      same_output "$root/tmp/sample" "installed from the amd64 package"
      page=$(in_root 'man -w lindra' || true)
      [ "$page" = /usr/share/man/man1/lindra.1.gz ] || fail "man -w lindra found \"$page\""
      [ "$(in_root 'lindra-batch --version')" = "lindra-batch $version" ] ||
        fail "the installed lindra-batch is not of version $version"
      if in_root 'apt-get remove -y -q lindra' >>"$work/apt.log" 2>&1; then
        in_root 'sh /tmp/files.sh' >"$work/after"
        left=$(diff "$work/before" "$work/after" || true)
        [ -z "$left" ] || fail "apt remove left the system changed: $left"
      else
        cat "$work/apt.log"
        fail "apt remove lindra failed"
      fi
    else
      cat "$work/apt.log"
      fail "apt install of the amd64 package failed"
    fi
  else
    cat "$work/debootstrap.log"
    fail "no Debian 12 root could be made"
  fi
  rm -rf "$root"
  passed "the amd64 package installs into Debian 12 without network, runs, has its man page, and apt remove leaves nothing"
fi

# The arm64 package's programs under qemu.
if have qemu-aarch64 && [ -d /usr/aarch64-linux-gnu ]; then
  arm=$work/arm64
  rm -rf "$arm"
  mkdir -p "$arm"
  dpkg-deb -x "$arm64_deb" "$arm/package"
  mkdir -p "$arm/bin" "$arm/sample"
  for program in lindra lindra-batch; do
    printf '#!/bin/sh\nexec qemu-aarch64 -L /usr/aarch64-linux-gnu %s "$@"\n' \
      "$arm/package/usr/bin/$program" >"$arm/bin/$program"
    chmod +x "$arm/bin/$program"
  done
  cp "$sample/notes.txt" "$arm/sample/"
  PATH=$arm/bin:$PATH convert "$arm/sample" || fail "the arm64 package's programs failed"
  same_output "$arm/sample" "of the arm64 package, under qemu-aarch64,"
  passed "the arm64 package's programs write the same bytes under qemu-aarch64"
else
  skip "qemu-aarch64 or the arm64 libraries (/usr/aarch64-linux-gnu) are not installed"
fi

# The zip's programs, through the DOS and Windows tests of the build.
unzipped=$work/zip
rm -rf "$unzipped"
mkdir -p "$unzipped"
unzip -q "$zip" -d "$unzipped"
[ "$(cd "$unzipped" && ls | LC_ALL=C sort | tr '\n' ' ')" = "LINDRA.COM README.TXT lindra-batch.exe lindra.exe " ] ||
  fail "the zip holds $(ls "$unzipped" | tr '\n' ' ')"
if grep -q $'[^\r]$' "$unzipped/README.TXT" || ! grep -q "lindra $version" "$unzipped/README.TXT"; then
  fail "README.TXT is not in CR LF or does not name version $version"
fi
run_tests() { # WHAT REGEX, with the programs to test in the environment
  local listed
  listed=$(ctest --test-dir "$build" -N -R "$2" 2>/dev/null) || true
  if ! grep -q "Test *#" <<<"$listed"; then
    skip "$1: $build has no such tests (tests of a build with LINDRA_TESTS=ON and its tools)"
  elif ! ctest --test-dir "$build" --no-tests=error -R "$2" --output-on-failure \
    >"$work/ctest.log" 2>&1; then
    cat "$work/ctest.log"
    fail "$1"
  else
    passed "$1: $(sed -n 's/.* tests failed out of \([0-9]*\)$/\1 tests passed/p' "$work/ctest.log")"
  fi
}
LINDRA_TEST_COM=$unzipped/LINDRA.COM \
  run_tests "the zip's LINDRA.COM in DOSBox" '^(DosStyleTest|DosLineEndTest|DosEndTest)\.'
LINDRA_TEST_EXE=$unzipped/lindra.exe LINDRA_TEST_BATCH_EXE=$unzipped/lindra-batch.exe \
  run_tests "the zip's lindra.exe and lindra-batch.exe under Wine" \
  '^windows\.(ExePipedTest\.ConvertsWithTheSameTranscriptAsThePosixProgram|ExeBatchTest\.EveryStyleWritesThePosixProgramsBytes)$'

echo "release test: $((SECONDS - started)) s, $failures failed"
[ "$failures" -eq 0 ]
