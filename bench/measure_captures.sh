#!/usr/bin/env bash
# Measures headless recordings (GIF, WAV, videos) made from the command line and the command line's own answers:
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
# Videos at the default size (1440x1080): the ready-to-post MP4 of both, the others of the comets.
measure "saverpick 4, 10 s: MP4" "$saverpick" --headless --keys '4{Enter}' --seconds 10 \
  --video "$work/comets.mp4"
size_of "$work/comets.mp4"
measure "saverpick 4, 10 s: WebM" "$saverpick" --headless --keys '4{Enter}' --seconds 10 \
  --video "$work/comets.webm"
size_of "$work/comets.webm"
measure "saverpick 4, 10 s: MKV" "$saverpick" --headless --keys '4{Enter}' --seconds 10 \
  --video "$work/comets.mkv"
size_of "$work/comets.mkv"
measure "promo, 60 s: MP4" "$promo" --headless --seconds 60 --video "$work/promo.mp4"
size_of "$work/promo.mp4"
echo "saverpick --help                   $(best_ms "$saverpick" --help) ms (best of 20)"
echo "saverpick --version                $(best_ms "$saverpick" --version) ms (best of 20)"
