#!/usr/bin/env bash
# The Depends field of a package that holds the given programs, worked out
# as dpkg-shlibdeps does, from what the programs themselves ask for:
#   scripts/deb-depends.sh [--check LIBDIR] READELF PROGRAM...
# Each library a program needs (NEEDED) belongs to the Debian package whose
# symbols file (in /var/lib/dpkg/info, of the build machine's architecture) names it, and
# each versioned symbol the program takes from it raises that package's
# version to the one the symbols file gives the symbol (or, failing that,
# its version node).  The symbols files are the build machine's; a version
# node means the same on every architecture, so this also serves a program
# built for another one, whose libraries dpkg-shlibdeps cannot read.
# The dynamic loader (ld-linux-*) is libc6's.  Prints, for instance,
#   libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)
# With --check LIBDIR (the target's libraries, such as Debian's cross
# libraries in /usr/aarch64-linux-gnu/lib) it also checks that each library
# is there, defines each version node the programs need, and belongs to a
# package of at least the version stated: that the package installs on the
# release those libraries come from.  Ends with 1, saying why, when a
# library or a version cannot be accounted for.
set -euo pipefail
libdir=""
if [ "${1:-}" = --check ]; then
  libdir=$2
  shift 2
fi
readelf=$1
shift

fail() {
  echo "deb-depends.sh: $*" >&2
  exit 1
}

# Lines "FILE NODE SYMBOL" for each versioned symbol a program takes from a
# library, and "FILE" for each library it needs.
needs=$(for program in "$@"; do
  "$readelf" -d -W "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'
  # The version index after each undefined symbol leads to its library.
  { "$readelf" -V -W "$program"; echo "==dynsym"; "$readelf" --dyn-syms -W "$program"; } | awk '
    /^Version needs section/ { in_needs = 1; next }
    /^[A-Z]/ { in_needs = 0 }
    in_needs && / File: / { for (i = 1; i <= NF; i++) if ($i == "File:") file = $(i + 1) }
    in_needs && / Name: / {
      for (i = 1; i <= NF; i++) { if ($i == "Name:") node = $(i + 1); if ($i == "Version:") index_ = $(i + 1) }
      file_of[index_] = file
    }
    /^==dynsym/ { in_syms = 1; next }
    in_syms && $7 == "UND" && $8 ~ /@/ {
      index_ = $9; gsub(/[()]/, "", index_)
      split($8, parts, "@")
      print file_of[index_], parts[2], parts[1]
    }'
done | sort -u)

# "SONAME PACKAGE" and "SONAME SYMBOL@NODE VERSION" from the symbols files.
symbols=$(awk '
  /^[^ |*#]/ { soname = $1; print soname, $2; next }
  /^ / && soname != "" { print soname, $1, $2 }' /var/lib/dpkg/info/*:"$(dpkg --print-architecture)".symbols |
  awk -v wanted="$(cut -d' ' -f1 <<<"$needs" | sort -u | tr '\n' ' ') libc.so.6" '
    BEGIN { n = split(wanted, w, " "); for (i = 1; i <= n; i++) keep[w[i]] = 1 }
    $1 in keep')

declare -A version_of=() defined=()
while read -r file node symbol; do
  [ -n "$file" ] || continue
  lookup=$file
  case $file in ld-linux-*) lookup=libc.so.6 ;; esac
  package=$(awk -v f="$lookup" 'NF == 2 && $1 == f { print $2; exit }' <<<"$symbols")
  [ -n "$package" ] || fail "$file: no symbols file of this machine names it"
  if [ -n "$node" ]; then
    if [ -n "$libdir" ]; then
      [ -f "$libdir/$file" ] || fail "$file is not in $libdir"
      if [ -z "${defined[$file]:-}" ]; then
        defined[$file]=" $("$readelf" -V -W "$libdir/$file" | sed -n 's/.* Rev: .* Name: //p' | tr '\n' ' ')"
      fi
      [[ ${defined[$file]} == *" $node "* ]] ||
        fail "$libdir/$file does not define $node, which $symbol needs"
    fi
    version=$(awk -v f="$lookup" -v s="$symbol@$node" -v n="$node@$node" '
      $1 == f && $2 == s { found = $3 } $1 == f && $2 == n { node = $3 }
      END { print found != "" ? found : node }' <<<"$symbols")
    [ -n "$version" ] || fail "$file: no version for $symbol@$node"
  else
    version=0
  fi
  if [ -z "${version_of[$package]:-}" ] || dpkg --compare-versions "$version" gt "${version_of[$package]}"; then
    version_of[$package]=$version
  fi
done <<<"$needs"

depends=()
for package in $(printf '%s\n' "${!version_of[@]}" | sort); do
  version=${version_of[$package]}
  if [ -n "$libdir" ]; then
    # The package that holds the target's copy of its library, and its version.
    file=$(awk -v p="$package" 'NF == 2 && $2 == p { print $1; exit }' <<<"$symbols")
    owner=$(dpkg -S "$(realpath "$libdir/$file")" 2>/dev/null | cut -d: -f1 | head -n 1) ||
      fail "no package holds $libdir/$file"
    have=$(dpkg-query -W -f='${Version}' "$owner")
    dpkg --compare-versions "$version" le "$have" ||
      fail "$package (>= $version) is needed, but $libdir/$file is of $owner $have"
  fi
  if [ "$version" = 0 ]; then depends+=("$package"); else depends+=("$package (>= $version)"); fi
done
(IFS=,; echo "${depends[*]}" | sed 's/,/, /g')
