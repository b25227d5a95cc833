#!/usr/bin/env bash
# Checks that two builds write the same bytes: lindra and lindra-batch of
# build OLD and of build NEW convert the same inputs in every style, escaped
# and --raw, under each line rule (--dos, --unix, the first line end's), and
# every output, every line on standard error, every exit code and lindra's
# screen must be the same.  For a change that should change no output (a
# faster scan, a faster escaping).
#
#   scripts/compare-builds.sh OLD NEW [FILE]...
#
# OLD and NEW are build folders (each with lindra and lindra-batch).  The
# inputs: the FILEs given, the files of fuzz/corpus, and files made in
# $LINDRA_COMPARE_DIR (default /tmp/lindra-compare): every byte value in
# lines of every length, random bytes, a long line of NULs, LF-only text,
# lines cut at 255 and lines across the 64 KiB blocks.  The bench files in
# /tmp/lindra-bench are taken too where they are.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 2 ] || { echo "usage: $0 OLD NEW [FILE]..." >&2; exit 1; }
old=$1 new=$2
shift 2
dir=${LINDRA_COMPARE_DIR:-/tmp/lindra-compare}
export LC_ALL=C
for b in "$old" "$new"; do
  for p in lindra lindra-batch; do
    [ -x "$b/$p" ] || { echo "compare-builds: no $b/$p" >&2; exit 1; }
  done
done
mkdir -p "$dir/made" "$dir/out"

made() { [ -s "$dir/made/$1" ] || { "${@:2}" >"$dir/made/$1.tmp" && mv "$dir/made/$1.tmp" "$dir/made/$1"; }; }

# Every byte value in lines of 0 to 300 characters, ended by CR LF, LF or
# a lone CR, and the same at random.
made every-byte.txt mawk 'BEGIN { srand(7); for (n = 0; n <= 300; n++) for (b = 0; b < 256; b += 37) {
  line = ""; for (k = 0; k < n; k++) line = line sprintf("%c", (b + k * 11) % 256);
  e = n % 3; printf "%s%s", line, (e == 0 ? "\r\n" : e == 1 ? "\n" : "\r") } }'
made random.bin head -c 3000000 /dev/urandom
made random-no-ctrlz.bin sh -c 'head -c 3000000 /dev/urandom | tr "\032" "x"'
made nul-line.txt sh -c 'head -c 70000000 /dev/zero; printf "after\r\n\0\0\r\nlast"'
made nul-lines.txt sh -c 'for i in $(seq 2000); do head -c $((i * 37 % 700)) /dev/zero; printf "\r\n"; done'
made controls.txt mawk 'BEGIN { srand(3); for (i = 0; i < 200000; i++) { n = int(rand() * 90); line = "";
  for (k = 0; k < n; k++) { r = rand(); line = line (r < 0.2 ? sprintf("%c", int(rand() * 32)) : r < 0.3 ? "\047" : r < 0.4 ? "\"" : r < 0.45 ? sprintf("%c", 127 + int(rand() * 129)) : "a") }
  printf "%s\r\n", line } }'
made lf-only.txt mawk 'BEGIN { srand(5); s = "the quick brown fox it'"'"'s \"quoted\" \t tab "; while (length(s) < 1200) s = s s;
  for (i = 0; i < 300000; i++) printf "%s\n", substr(s, 1 + int(rand() * 600), int(rand() * 300)) }'
made blocks.txt mawk 'BEGIN { for (i = 0; i < 3000; i++) { n = 65536 - 3 + (i % 7) - 2 * (i % 5);
  line = ""; while (length(line) < n % 700) line = line "x'"'"'y\"z"; printf "%s\r\n", substr(line, 1, n % 700) } }'

inputs=("$dir"/made/*)
while IFS= read -r f; do inputs+=("$f"); done < <(find "$root/fuzz/corpus" -type f | sort)
for f in /tmp/lindra-bench/lines-0-80-100MB.txt /tmp/lindra-bench/lines-0-5-100MB.txt \
  /tmp/lindra-bench/lines-200-300-100MB.txt /tmp/lindra-bench/text-100MB-v1.txt; do
  [ -s "$f" ] && inputs+=("$f")
done
inputs+=("$@")

styles=(-P -PL -S -SL -SF -SFL)
differ=0 runs=0

# Runs program $2 of build $1 on input $3 with the options after them;
# leaves its output, stderr and exit code in $dir/out/$1-*.
run_batch() {
  local tag=$1 build=$2 in=$3
  shift 3
  local code=0
  "$build/lindra-batch" "$@" -o "$dir/out/$tag.out" -- "$in" 2>"$dir/out/$tag.err" || code=$?
  echo "$code" >"$dir/out/$tag.code"
}

run_lindra() {
  local tag=$1 build=$2 in=$3 style=$4
  local code=0
  rm -f "$dir/out/$tag.out"
  printf '%s\n%s\n' "$in" "$dir/out/$tag.out" | "$build/lindra" "$style" >"$dir/out/$tag.screen" 2>&1 || code=$?
  echo "$code" >"$dir/out/$tag.code"
  # The screen names the output: the same name for both builds.
}

same() {
  local what=$1 f
  runs=$((runs + 1))
  for f in out err code screen; do
    [ -e "$dir/out/old.$f" ] || [ -e "$dir/out/new.$f" ] || continue
    if ! cmp -s "$dir/out/old.$f" "$dir/out/new.$f"; then
      echo "DIFFERENT ($f): $what"
      differ=$((differ + 1))
      return
    fi
  done
}

for in in "${inputs[@]}"; do
  for style in "${styles[@]}" "-U"; do
    for raw in "" --raw; do
      for rule in "" --dos --unix; do
        opts=()
        if [ "$style" = -U ]; then
          [ -n "$raw" ] && continue
          opts=(-U "pre'\"" "\"'suf")
        else
          opts=("$style")
        fi
        [ -n "$raw" ] && opts+=("$raw")
        [ -n "$rule" ] && opts+=("$rule")
        rm -f "$dir"/out/old.* "$dir"/out/new.*
        run_batch old "$old" "$in" "${opts[@]}"
        run_batch new "$new" "$in" "${opts[@]}"
        # The names of the outputs differ only by old and new.
        sed -i "s|$dir/out/old|$dir/out/new|g" "$dir/out/old.err"
        same "lindra-batch ${opts[*]} $in"
      done
    done
  done
  for style in "${styles[@]}"; do
    rm -f "$dir"/out/old.* "$dir"/out/new.*
    run_lindra x "$old" "$in" "$style"
    for f in out screen code; do [ -e "$dir/out/x.$f" ] && mv "$dir/out/x.$f" "$dir/out/old.$f"; done
    run_lindra x "$new" "$in" "$style"
    for f in out screen code; do [ -e "$dir/out/x.$f" ] && mv "$dir/out/x.$f" "$dir/out/new.$f"; done
    same "lindra $style $in"
  done
done
rm -rf "$dir/out"
echo "$runs runs on ${#inputs[@]} inputs, $differ with other bytes"
[ "$differ" -eq 0 ]
