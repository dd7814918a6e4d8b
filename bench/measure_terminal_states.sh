#!/usr/bin/env bash
# Runs bench/measure_terminal.sh (80x25 tmux pane) over the programs' states for one or more
# builds side by side: each round measures every build once, so the builds share the machine's
# load; prints the medians of the program's and tmux's share of a core, and the pictures a second.
#
#   bench/measure_terminal_states.sh [runs] [seconds] BUILD_DIR... [-- state...]
#     BUILD_DIR  a build folder holding saverpick/saverpick and promo/promo
#     state      spokes, stars, comets, promo, idle (default all)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=$1
seconds=$2
shift 2
builds=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  builds+=("$(realpath "$1")")
  shift
done
[ "${1:-}" = "--" ] && shift
declare -A states=(
  [spokes]="saverpick/saverpick 33 0d"
  [stars]="saverpick/saverpick 32 0d"
  [comets]="saverpick/saverpick 34 0d"
  [promo]="promo/promo"
  [idle]="saverpick/saverpick"
)
order=(spokes stars comets promo idle)
[ $# -gt 0 ] && order=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -g | awk '{a[NR] = $1} END {if (NR) print a[int((NR + 1) / 2)]; else print "-"}'; }

for state in "${order[@]}"; do
  read -r -a words <<<"${states[$state]}"
  for run in $(seq "$runs"); do
    for b in "${!builds[@]}"; do
      "$here/bench/measure_terminal.sh" "${builds[$b]}/${words[0]}" "$seconds" "${words[@]:1}" \
        >"$work/$state.$b.$run" 2>&1 || true
    done
  done
done
printf '%-8s %-50s %8s %8s %8s %10s\n' state build "cpu %" "tmux %" "sum %" "pictures/s"
for state in "${order[@]}"; do
  for b in "${!builds[@]}"; do
    files=("$work/$state.$b".*)
    cpu=$(sed -n 's/^cpu: \([0-9.]*\)%.*/\1/p' "${files[@]}" | median)
    tmux=$(sed -n 's/^tmux cpu: \([0-9.]*\)%.*/\1/p' "${files[@]}" | median)
    sum=$(for f in "${files[@]}"; do
      awk '/^cpu:/ {c = $2} /^tmux cpu:/ {t = $3} END {print c + t}' "$f"
    done | median)
    rate=$(sed -n 's/^host: .* graphics pictures sent, \([0-9.]*\) a second/\1/p' "${files[@]}" |
      median)
    printf '%-8s %-50s %8s %8s %8s %10s\n' "$state" "${builds[$b]#"$here"/}" "$cpu" "$tmux" \
      "$sum" "$rate"
  done
done
