#!/usr/bin/env bash
# Runs bench/measure_program.sh over the programs' animated and waiting states, several times
# each, and prints the medians (the machine may be shared, so single runs wander).
#
#   bench/measure_states.sh [runs] [state...]
#     runs     how many runs per state (default 3)
#     state    names from the list below (default all)
#   FULL_SCREEN=1 switches each window to full screen (Alt+Enter) before the state's keys;
#   MEASURE_SCREEN, MEASURE_SECONDS, MEASURE_ARGS, MEASURE_FRAMES_WITH_CPU and FENDRAK_BUILD_DIR
#   pass through. PROGRAM_DIR takes the executables from one folder instead of the build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

declare -A states=(
  [menu]="saverpick"
  [saver1]="saverpick 1 Return"
  [saver2]="saverpick 2 Return"
  [saver3]="saverpick 3 Return"
  [saver4]="saverpick 4 Return"
  [promo]="promo"
  [promofest]="promofest"
  [wirebox]="wirebox"
  [wirebox_z]="wirebox down:Z"
  [colorpick]="colorpick"
  [colorpick_right]="colorpick down:Right"
)
order=(menu saver1 saver2 saver3 saver4 promo promofest wirebox wirebox_z colorpick colorpick_right)

runs=${1:-3}
shift || true
[ $# -gt 0 ] && order=("$@")

median() { sort -g | awk '{a[NR] = $1} END {if (NR) print a[int((NR + 1) / 2)]; else print "-"}'; }

printf '%-10s %8s %8s %8s %8s %9s %9s %9s %9s\n' state "cpu %" "window %" "others %" "X cpu %" \
  "frames/s" "wakes/s" "first ms" "peak MiB"
for state in "${order[@]}"; do
  read -r -a words <<<"${states[$state]}"
  program=${words[0]}
  keys=("${words[@]:1}")
  [ -n "${PROGRAM_DIR:-}" ] && program=$PROGRAM_DIR/$program
  [ "${FULL_SCREEN:-0}" = 1 ] && keys=(alt+Return sleep:0.5 "${keys[@]}")
  out=$(mktemp)
  for _ in $(seq "$runs"); do
    "$here/bench/measure_program.sh" "$program" "${keys[@]}" >>"$out" 2>&1 || true
  done
  field() { sed -n "s/^$1 *\([0-9.]*\).*/\1/p" "$out" | median; }
  printf '%-10s %8s %8s %8s %8s %9s %9s %9s %9s\n' "$state" "$(field 'cpu:')" \
    "$(sed -n 's/^threads: *window \([0-9.]*\)%.*/\1/p' "$out" | median)" \
    "$(sed -n 's/^threads:.*others \([0-9.]*\)%.*/\1/p' "$out" | median)" "$(field 'x server cpu:')" \
    "$(sed -n 's/^frames: .*(\([0-9.]*\) a second.*/\1/p' "$out" | median)" \
    "$(field 'wakes:')" "$(field 'first picture:')" "$(field 'peak memory:')"
  rm -f "$out"
done
