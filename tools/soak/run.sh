#!/bin/sh
# The soak: run.sh SEEDS FRAMES [JOBS] [BUILD]
# Runs seeds 1..SEEDS in both modes for FRAMES frames each, split over JOBS processes
# (3 by default), with the soak of the sanitizer build (build/asan by default). Each
# process's output goes to soak-N.log in the current folder; the totals are printed at the end.
set -eu
seeds=${1:?usage: run.sh SEEDS FRAMES [JOBS] [BUILD]}
frames=${2:?usage: run.sh SEEDS FRAMES [JOBS] [BUILD]}
jobs=${3:-3}
build=${4:-$(dirname "$0")/../../build/asan}
soak=$build/tests/soak
[ -x "$soak" ] || { echo "no soak program at $soak (build the target soak)" >&2; exit 2; }
export SDL_AUDIODRIVER=dummy BRAKKEL_HEADLESS=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
per=$(( (seeds + jobs - 1) / jobs ))
pids=
job=0
first=1
while [ "$first" -le "$seeds" ]; do
  count=$per
  [ $((first + count - 1)) -gt "$seeds" ] && count=$((seeds - first + 1))
  "$soak" "$first" "$count" "$frames" > "soak-$job.log" 2>&1 &
  pids="$pids $!"
  first=$((first + count))
  job=$((job + 1))
done
status=0
for pid in $pids; do
  wait "$pid" || status=1
done
# Each counter of the totals lines is a number followed by its name; the highest level is
# the highest of all.
grep -h '^total:' soak-*.log | awk '
  { for (i = 2; i < NF; ++i) {
      if ($i == "(highest") { v = $(i + 1) + 0; if (v > highest) highest = v; ++i; continue }
      if ($i ~ /^[0-9]+$/) { name = $(i + 1); gsub(/[^a-z]/, "", name); sum[name] += $i; ++i }
  } }
  END { printf "all: %d runs, %d frames, %d programs, %d games, %d levels (highest %d), %d pieces, %d bonus rounds, %d game overs, %d saves, %d resumes, %d dialogs, %d faulty\n",
        sum["runs"], sum["frames"], sum["programs"], sum["games"], sum["levels"], highest, sum["pieces"], sum["bonus"],
        sum["game"], sum["saves"], sum["resumes"], sum["dialogs"], sum["faulty"] }'
grep -h -A20 'FAULT\|ERROR: AddressSanitizer\|runtime error' soak-*.log || true
exit $status
