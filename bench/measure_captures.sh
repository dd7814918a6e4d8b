#!/usr/bin/env bash
# Measures headless recordings made from the command line and the command line's own answers:
# CPU time (user + system) and peak memory of each run and the sizes of the files written, and
# the time --help and --version take (the best of 20 runs).
#
#   bench/measure_captures.sh          (programs from $FENDRAK_BUILD_DIR, default build/release)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${FENDRAK_BUILD_DIR:-$here/build/release}
work=$(mktemp -d /tmp/fendrak-measure.XXXXXX)
trap 'rm -rf "$work"' EXIT

# measure <label> <executable> <arguments...>
measure() {
  local label=$1
  shift
  /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" 2>/dev/null
  read -r user system memory <"$work/time"
  printf '%-34s cpu %5.2f s   peak %6d KiB\n' "$label" "$(echo "$user + $system" | bc)" "$memory"
}

size_of() { printf '  %-32s %9d bytes\n' "$(basename "$1")" "$(stat -c %s "$1")"; }

# best_ms <executable> <arguments...>: the shortest wall time of 20 runs, in milliseconds.
best_ms() {
  local best=999999 start end
  for _ in $(seq 20); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    best=$(((end - start) / 1000 < best ? (end - start) / 1000 : best))
  done
  printf '%d.%03d' $((best / 1000)) $((best % 1000))
}

saverpick=$build/saverpick/saverpick
promo=$build/promo/promo
measure "saverpick 4, 10 s: GIF and WAV" "$saverpick" --headless --keys '4{Enter}' --seconds 10 \
  --gif "$work/comets.gif" --wav "$work/comets.wav"
size_of "$work/comets.gif"
size_of "$work/comets.wav"
measure "promo, 60 s: GIF" "$promo" --headless --seconds 60 --gif "$work/promo.gif"
size_of "$work/promo.gif"
echo "saverpick --help                   $(best_ms "$saverpick" --help) ms (best of 20)"
echo "saverpick --version                $(best_ms "$saverpick" --version) ms (best of 20)"
