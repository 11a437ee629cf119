#!/usr/bin/env bash
# Shows that two builds of wv behave alike: every events script the tests run
# (of the real binary, or of the editor in process) and every fuzz corpus
# entry of the events target is played headless on both, with --strict-ems,
# --device-log, --audio-out and --screenshot, in identical fresh directories
# with identical files, a private HOME, XDG_STATE_HOME and TMPDIR, and a wall
# clock that stands still; every file a run leaves, its standard output and
# error and its exit status are compared byte for byte. Each script is played
# on the old binary twice as well, to show the comparison itself is sound.
#
#   tools/differential_run.sh OLD [NEW] [--jobs N] [--keep DIR] [--corpus DIR]...
#
# OLD is a wv binary, or a git revision of this repository, built into a
# temporary directory; NEW a wv binary, by default build/wv (built when
# needed). The scripts come from one run of this tree's tests, which keep
# them when WV_COLLECT_SCRIPTS is set (tests/collected_run.h). --keep DIR
# keeps the runs of each script that differs there; --corpus adds a corpus
# (build-fuzz/corpus/fuzz_events_file, say). Prints a line per difference
# and the summaries; exits 1 on any difference.
set -u
WV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$WV_ROOT/tools/setup.sh"

usage() {
  sed -n '/^#   tools/s/^#   //p' "${BASH_SOURCE[0]}" >&2
  exit 2
}

old="" new="" jobs=6 keep="" corpora=("$WV_ROOT/fuzz/corpus/fuzz_events_file")
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) jobs=${2:?}; shift 2 ;;
    --keep) keep=$(realpath -m "${2:?}"); shift 2 ;;
    --corpus) corpora+=("$(realpath "${2:?}")"); shift 2 ;;
    -*) usage ;;
    *) if [ -z "$old" ]; then old=$1; elif [ -z "$new" ]; then new=$1; else usage; fi; shift ;;
  esac
done
[ -n "$old" ] || usage

work=$(mktemp -d "${TMPDIR:-/tmp}/wv-differential.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# The tests drop to a plain user now and then: it must reach their files.
chmod 755 "$work"

# The old binary: as given, or built from the revision.
if [ -f "$old" ] && [ -x "$old" ]; then
  old=$(realpath "$old")
else
  revision=$(git -C "$WV_ROOT" rev-parse --verify --quiet "$old^{commit}") || {
    echo "differential run: $old is neither a binary nor a revision" >&2
    exit 2
  }
  echo "differential run: building $old ($revision) in $work/old" >&2
  mkdir -p "$work/old/source"
  git -C "$WV_ROOT" archive "$revision" | tar -x -C "$work/old/source" || exit 1
  cmake -S "$work/old/source" -B "$work/old/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DWV_TESTS=OFF -DWV_BENCHMARKS=OFF >"$work/old/configure.log" 2>&1 &&
    cmake --build "$work/old/build" --target wv -j "$jobs" >"$work/old/build.log" 2>&1 || {
    echo "differential run: the old build failed; its log:" >&2
    tail -n 30 "$work/old/build.log" "$work/old/configure.log" >&2 2>/dev/null
    exit 1
  }
  old="$work/old/build/wv"
fi

# The new binary, and this tree's tests, which collect the scripts.
build="$WV_ROOT/build"
[ -f "$build/build.ninja" ] || wv_configure "$build" -DWV_TESTS=ON || exit 1
wv_build "$build" wv wv_tests || exit 1
new=$(realpath "${new:-$build/wv}")

# The wall clock every run sees.
clock="$work/fixed_clock.so"
c++ -O2 -shared -fPIC -o "$clock" "$WV_ROOT/tools/fixed_clock.cpp" -ldl || exit 1
fixed_time=$(date +%s)
[ "$(WV_FIXED_TIME=$fixed_time LD_PRELOAD=$clock date +%s)" = "$fixed_time" ] || {
  echo "differential run: the preloaded clock does not hold still" >&2
  exit 1
}

echo "differential run: collecting the tests' scripts" >&2
mkdir -m 1777 "$work/collection" "$work/test-tmp"
# The window's tests drive a real display and a real card: no scripts of ours.
(cd "$build" && WV_COLLECT_SCRIPTS="$work/collection" TMPDIR="$work/test-tmp" \
  ctest -j "$jobs" -E '^Sdl' >"$work/collect.log" 2>&1) ||
  echo "differential run: some tests failed while collecting (their scripts are played all the same):" \
    "$(grep -E '^\s+[0-9]+ - ' "$work/collect.log" | sed 's/^ *[0-9]* - //' | tr '\n' ' ')" >&2

mkdir "$work/runs"
keep_option=()
[ -n "$keep" ] && mkdir -p "$keep" && keep_option=(--keep "$keep")
corpus_options=()
for corpus in "${corpora[@]}"; do corpus_options+=(--corpus "$corpus"); done
python3 "$WV_ROOT/tools/differential_run.py" --old "$old" --new "$new" --collection "$work/collection" \
  "${corpus_options[@]}" --work "$work/runs" --clock "$clock" --fixed-time "$fixed_time" --jobs "$jobs" \
  "${keep_option[@]}"
