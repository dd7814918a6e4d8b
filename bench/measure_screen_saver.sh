#!/usr/bin/env bash
# Measures the screen savers on a private Xvfb against the window host: for each saver, the time
# from its start to its whole first picture on the root window (the median of five starts), and
# the CPU it takes drawing into the root window over a stretch of seconds, beside the CPU of
# saverpick --saver N in a window of the screen's size, each with the X server's share.
#
#   bench/measure_screen_saver.sh [saver number...]     (default 1 2 3 4)
#   MEASURE_SCREEN (default 1920x1080) sets the size of the X server's screen.
#   MEASURE_SECONDS (default 8) sets the stretch over which the CPU is measured.
# The first picture comes from tests/e2e/e2e_saver_probe (built with the end-to-end checks), which
# watches the root window's damage as the X server sees it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tools/xvfb.sh
. "$here/tools/xvfb.sh"
build=${FENDRAK_BUILD_DIR:-$here/build/release}
screen=${MEASURE_SCREEN:-1920x1080}
seconds=${MEASURE_SECONDS:-8}
probe=$build/tests/e2e/e2e_saver_probe
saverpick=$build/saverpick/saverpick
[ -x "$probe" ] && [ -x "$saverpick" ] ||
  { echo "measure: build the release preset first (no $probe or $saverpick)" >&2; exit 2; }
names=(lines stars spokes comets)
ticks=$(getconf CLK_TCK)

start_private_xvfb "$screen" || exit 1
trap stop_private_xvfb EXIT
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# CPU in ms a second of the process and of the X server, after a second to settle.
cpu_of() {
  local pid=$1 a x b y
  sleep 1
  a=$(cpu_ticks "$pid")
  x=$(cpu_ticks "$XVFB_PID")
  sleep "$seconds"
  b=$(cpu_ticks "$pid")
  y=$(cpu_ticks "$XVFB_PID")
  echo "$(((b - a) * 1000 / (seconds * ticks))) ms/s (X server $(((y - x) * 1000 / (seconds * ticks))) ms/s)"
}
echo "screen $screen, CPU over $seconds s"
for number in "${@:-1 2 3 4}"; do
  for n in $number; do
    saver=$build/saverpick/fendrak-${names[$((n - 1))]}
    times=()
    for _ in 1 2 3 4 5; do
      times+=("$("$probe" "$saver" root)")
    done
    first=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
    "$saver" -root &
    pid=$!
    as_saver=$(cpu_of "$pid")
    kill -TERM "$pid"
    wait "$pid" || true
    SDL_AUDIODRIVER=dummy "$saverpick" --saver "$n" --window "$screen" --mute 2>/dev/null &
    pid=$!
    in_window=$(cpu_of "$pid")
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$(basename "$saver"): first picture $first ms (of ${times[*]}); CPU as a screen saver $as_saver, in the window $in_window"
  done
done
