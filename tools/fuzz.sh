#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang with address and undefined-behaviour
# sanitizers) and runs each for the given number of seconds (30 by default), all at once. Each
# target starts from its seeds in fuzz/corpus/<target>/ and keeps what it finds in
# build/fuzz/fuzz/work/<target>/, so the seeds in the tree stay as they are. A crash, a failed
# check, a hang of 10 s on one input or a sanitizer report fails the run; the input that caused it
# is written to build/fuzz/fuzz/work/<target>/artifacts/ and the end of the target's log is shown.
#
#   tools/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

build=build/fuzz/fuzz
mapfile -t targets <"$build/targets.txt"
pids=()
for target in "${targets[@]}"; do
  work=$build/work/$target
  rm -rf "$work/artifacts"
  mkdir -p "$work/corpus" "$work/artifacts"
  "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log=$build/work/$target/log
  if wait "${pids[$i]}"; then
    echo "fuzz: $target: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no fault"
  else
    status=1
    echo "fuzz: $target FAILED; the end of $log:"
    tail -n 40 "$log"
  fi
done
exit "$status"
