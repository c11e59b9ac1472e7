#!/usr/bin/env bash
# Runs one fuzz target for a while from a fixed seed, starting from the
# corpus kept in the repository. New inputs go to a scratch folder, so the
# kept corpus only changes by hand. Usage:
#   run-fuzzer.sh TARGET SECONDS CORPUS [LIBFUZZER FLAG...]
# The flags given last win over the target's own (TARGET.flags beside this
# script) and those over the defaults (libFuzzer takes the last of a flag
# given twice).
#
# The inputs in a folder beside the corpus, named like it with "-long"
# after, run once each before the fuzzing, under the same limits: long
# enough for time or memory that grows faster than linearly to break them.
# Fuzzed from, they would set the length libFuzzer mutates inputs up to (it
# starts at its corpus's longest), at up to a second a run under the
# sanitizers, and leave too few runs for the coverage.
set -euo pipefail
target=$1 seconds=$2 corpus=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$corpus"
defaults=(-timeout=20 -rss_limit_mb=4096 -max_len=65536 -artifact_prefix="$(pwd)/")
# A target's own limits, in TARGET.flags beside this script, over the
# defaults: the same for ctest's short runs and ./x fuzz's long ones.
flags_file="$(dirname "$0")/$(basename "$target").flags"
if [ -f "$flags_file" ]; then
  read -r -a own_flags < "$flags_file"
  defaults+=("${own_flags[@]}")
fi
shopt -s nullglob
long_inputs=("${corpus%/}"-long/*)
if [ ${#long_inputs[@]} -ne 0 ]; then
  # Whole, whatever -max_len the target's flags fuzz with: libFuzzer cuts
  # each input it runs to that length.
  longest=0
  for input in "${long_inputs[@]}"; do
    size=$(stat -c %s "$input")
    if [ "$size" -gt "$longest" ]; then longest=$size; fi
  done
  "$target" "${defaults[@]}" -max_len="$longest" "$@" "${long_inputs[@]}"
fi
"$target" -seed=1 -max_total_time="$seconds" "${defaults[@]}" -print_final_stats=1 "$@" "$scratch" "$corpus"
