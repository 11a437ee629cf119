#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build-fuzz/) and runs each for the
# given number of seconds (default 15): tools/fuzz.sh [SECONDS]
# A crash leaves its input in build-fuzz/artifacts/ and ends with status 1.
set -u
WV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$WV_ROOT/tools/setup.sh"
seconds=${1:-15}
dir="$WV_ROOT/build-fuzz"
[ -f "$dir/build.ninja" ] || wv_configure "$dir" -DCMAKE_CXX_COMPILER=clang++ -DWV_FUZZ=ON || exit 1
wv_build "$dir" || exit 1
mkdir -p "$dir/artifacts"
status=0
for target in fuzz_sample_file fuzz_sound_file fuzz_events_file fuzz_command_line; do
  corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  dictionary=()
  [ "$target" = fuzz_events_file ] && dictionary=(-dict="$WV_ROOT/fuzz/events.dict")
  # A leak that is suppressed (fuzz/leaks.supp) still sends libFuzzer on a
  # slow hunt after every Ogg file; the sound file target is checked for
  # leaks once, at its end.
  leaks=1
  [ "$target" = fuzz_sound_file ] && leaks=0
  echo "wv: fuzzing $target for ${seconds}s" >&2
  # A temporary directory of its own, so what the target leaves is seen.
  scratch=$(mktemp -d)
  if ! TMPDIR="$scratch" LSAN_OPTIONS=suppressions="$WV_ROOT/fuzz/leaks.supp" "$dir/$target" "$corpus" \
      "$WV_ROOT/fuzz/corpus/$target" "${dictionary[@]}" \
      -detect_leaks=$leaks -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/$target-" >"$dir/$target.log" 2>&1; then
    echo "wv: $target found a fault; see $dir/$target.log and $dir/artifacts/" >&2
    tail -n 30 "$dir/$target.log" >&2
    status=1
  fi
  grep -E '^stat::number_of_executed_units' "$dir/$target.log" | sed "s/^/wv: $target /" >&2
  if [ -n "$(ls -A "$scratch")" ]; then
    echo "wv: $target left files in its temporary directory: $(ls -A "$scratch")" >&2
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
