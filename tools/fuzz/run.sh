#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang in build/fuzz and runs each for a while.
#   tools/fuzz/run.sh [SECONDS] [TARGET...]      e.g. tools/fuzz/run.sh 120 fuzz_rez_archive
# SECONDS per target (default 60); no target names run them all. FUZZ_JOBS targets run side by
# side (default 1). Each target keeps its corpus in build/fuzz/corpus/<target> (started from
# the seeds that fuzz_seeds writes) and its crashing inputs in build/fuzz/artifacts/<target>/.
# The exit status is non-zero when any target found a fault.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/fuzz
seconds=${1:-60}
shift || true
jobs=${FUZZ_JOBS:-1}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DBRAKKEL_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz -j4

bin=$build/tests/fuzz
if [ $# -eq 0 ]; then
  set -- $(cd "$root/tests/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//' | grep -v '^fuzz_seeds$')
fi
"$bin/fuzz_seeds" "$build/seeds"

run_one() {
  local target=$1
  local corpus=$build/corpus/$target artifacts=$build/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  [ -d "$build/seeds/$target" ] && cp -n "$build/seeds/$target"/* "$corpus"/ 2>/dev/null || true
  if "$bin/$target" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$artifacts/" >"$build/$target.log" 2>&1; then
    echo "$target: clean after ${seconds}s ($(ls "$corpus" | wc -l) corpus inputs)"
  else
    echo "$target: FAULT, see $build/$target.log and $artifacts/"
    return 1
  fi
}

export -f run_one
export build bin seconds
printf '%s\n' "$@" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
