#!/usr/bin/env bash
# Kills the X server under a running program, again and again: every time the program must end
# within 0.5 s (some 20 ms on an idle machine; the margin is for a loaded one) with one line on
# standard error and status 1, and no sanitizer may report anything.
#
#   display_loss.sh <runs> <executable> <steps before the kill...>
set -euo pipefail
runs=$1
exe=$2
shift 2
name=$(basename "$exe")
for run in $(seq "$runs"); do
  echo "=== run $run of $runs"
  "$(dirname "$0")/run_e2e.sh" "$exe" "$@" kill-display ended-within:0.5 \
    "only-stderr:$name: the display closed" exit:1
done
echo "ok: $runs runs"
