#!/usr/bin/env bash
# Measures a real executable in a window on a private Xvfb: time from start to the first picture
# on screen, CPU used as a share of one core (by the program and by the X server) over a stretch
# of seconds after the given keys, the frames the window drew in that stretch, peak resident
# memory, and on request the time from a key stroke to the changed picture.
#
#   bench/measure_program.sh <program> [keys...]
#     program   a name (searched in $FENDRAK_BUILD_DIR, default build/release) or a path
#     keys      xdotool key names sent once the window is up (sleep:S pauses, down:NAME holds a
#               key down until the end); e.g. 1 Return, or alt+Return for full screen
#   MEASURE_SECONDS (default 10) sets the stretch over which the CPU is measured.
#   MEASURE_SCREEN (default 1280x1024) sets the size of the X server's screen.
#   MEASURE_ARGS holds arguments for the program.
#   MEASURE_KEYS="NAME COUNT" presses the key COUNT times after the stretch (200 ms apart) and
#   reports the median and worst time to the first change of the window.
# At the end the program is stopped, and the areas and pixels its CPU canvas put into the window
# in the whole run are given where it counts them (its trace).
# Frames and key times come from tests/e2e/e2e_window_probe (built with the end-to-end checks),
# which watches the window's damage as the X server sees it. The X server's reports to it cost
# the server as much as a small put does, so the probe counts the frames in a stretch of its own
# after the CPU's (MEASURE_FRAMES_WITH_CPU=1 counts them in the same stretch, as before).
# The sound library's client keeps its runtime folder in the measurement's own folder: without a
# runtime folder of the session it would make one more under /tmp for every run, and try every
# name taken before at the next open of the audio device.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tools/xvfb.sh
. "$here/tools/xvfb.sh"

if [ $# -lt 1 ]; then
  echo "usage: $0 <program> [keys...]" >&2
  exit 2
fi
program=$1
shift
if [ -f "$program" ] && [ -x "$program" ]; then
  exe=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
else
  exe=$(find_executable "${FENDRAK_BUILD_DIR:-$here/build/release}" "$program")
fi
if [ -z "$exe" ] || [ ! -x "$exe" ]; then
  echo "measure: no executable for $program (build it first, or set FENDRAK_BUILD_DIR)" >&2
  exit 2
fi
exe=$(realpath "$exe")
name=$(basename "$exe")
seconds=${MEASURE_SECONDS:-10}
work=$(mktemp -d /tmp/fendrak-measure.XXXXXX)
export XDG_CONFIG_HOME=$work/config  # the defaults, not the user's settings
export PULSE_RUNTIME_PATH=$work/pulse
pid=
held=()
cleanup() {
  for key in "${held[@]}"; do
    xdotool keyup "$key" 2>/dev/null || true
  done
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  stop_private_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
start_private_xvfb "${MEASURE_SCREEN:-1280x1024}"

# CPU time in nanoseconds (the scheduler's own count, where the ticks of /proc/PID/stat would
# count an idle program's tenth of a percent in steps of 0.1% over ten seconds) of each thread of
# a process: "tid nanoseconds" lines (the main thread's tid is the pid), and their sum. A thread
# that ends during the stretch is not counted.
thread_ns() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v t="${task##*/}" '{print t, $1}' "$task/schedstat" 2>/dev/null || true
  done
}
cpu_ns() { thread_ns "$1" | awk '{n += $2} END {printf "%d\n", n}'; }
# Voluntary context switches of all the process's threads (each is a sleep that a wake ends).
wakes() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/ {n += $2} END {print n}'
}

cd "$work"
start_ns=$(date +%s%N)
# shellcheck disable=SC2086  # MEASURE_ARGS is a list of words
FENDRAK_HOST_TRACE=1 "$exe" ${MEASURE_ARGS:-} 2>"$work/stderr" &
pid=$!
if ! window=$(wait_for_window "$name"); then
  echo "measure: no window appeared; the program said:" >&2
  cat "$work/stderr" >&2
  exit 1
fi
frame_ns=
for _ in $(seq 100); do
  frame_ns=$(sed -n 's/^host: first frame at \([0-9]*\) ns$/\1/p' "$work/stderr")
  [ -n "$frame_ns" ] && break
  sleep 0.05
done
keys=()
for key in "$@"; do
  case $key in
    down:*)
      send_keys "$window" "${keys[@]}"
      keys=()
      xdotool keydown "${key#down:}"
      held+=("${key#down:}")
      ;;
    *) keys+=("$key") ;;
  esac
done
send_keys "$window" "${keys[@]}"
sleep 1  # let what the keys started settle

probe=$(dirname "$exe")/../tests/e2e/e2e_window_probe
[ -x "$probe" ] || probe=${FENDRAK_BUILD_DIR:-$here/build/release}/tests/e2e/e2e_window_probe
probe_pid=
count_frames() {
  "$probe" "$window" frames "$seconds" >"$work/frames" &
  probe_pid=$!
}
frames_with_cpu=${MEASURE_FRAMES_WITH_CPU:-0}
[ -x "$probe" ] && [ "$frames_with_cpu" = 1 ] && count_frames
ns_before=$(cpu_ns "$pid")
threads_before=$(thread_ns "$pid")
x_ns_before=$(cpu_ns "$XVFB_PID")
wakes_before=$(wakes "$pid")
t_before=$(date +%s%N)
sleep "$seconds"
ns_after=$(cpu_ns "$pid")
threads_after=$(thread_ns "$pid")
wakes_after=$(wakes "$pid")
x_ns_after=$(cpu_ns "$XVFB_PID")
t_after=$(date +%s%N)
[ -x "$probe" ] && [ "$frames_with_cpu" != 1 ] && count_frames
[ -n "$probe_pid" ] && wait "$probe_pid"
if [ -n "${MEASURE_KEYS:-}" ] && [ -x "$probe" ]; then
  # shellcheck disable=SC2086  # "NAME COUNT"
  "$probe" "$window" keys ${MEASURE_KEYS#* } ${MEASURE_KEYS%% *} >"$work/keys"
fi
peak_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
# The program ends on the stop signal and says what its trace counted over the whole run.
program_pid=$pid
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=

echo "program:       $name${*:+ after keys: $*}"
if [ -n "$frame_ns" ]; then
  awk -v a="$start_ns" -v b="$frame_ns" 'BEGIN {printf "first picture: %.1f ms after start\n", (b - a) / 1e6}'
else
  echo "first picture: not seen within 5 s"
fi
awk -v t="$((ns_after - ns_before))" -v ns="$((t_after - t_before))" \
  'BEGIN {printf "cpu:           %.3f%% of one core over %.1f s\n", 100 * t / ns, ns / 1e9}'
awk -v t="$((x_ns_after - x_ns_before))" -v ns="$((t_after - t_before))" \
  'BEGIN {printf "x server cpu:  %.3f%% of one core\n", 100 * t / ns}'
# The main thread (the loop, the program's fiber, the window) apart from the others (audio,
# signals).
awk -v pid="$program_pid" -v ns="$((t_after - t_before))" '
  NR == FNR {before[$1] = $2; next}
  {d = $2 - before[$1]; if ($1 == pid) main += d; else other += d}
  END {printf "threads:       window %.3f%%, others %.3f%%\n", 100 * main / ns, 100 * other / ns}' \
  <(echo "$threads_before") <(echo "$threads_after")
awk -v w="$((wakes_after - wakes_before))" -v ns="$((t_after - t_before))" \
  'BEGIN {printf "wakes:         %.1f a second (voluntary switches, all threads)\n", w / (ns / 1e9)}'
[ -s "$work/frames" ] && cat "$work/frames"
[ -s "$work/keys" ] && cat "$work/keys"
awk -v k="$peak_kib" 'BEGIN {printf "peak memory:   %.1f MiB (VmHWM)\n", k / 1024}'
sed -n 's/^host: \(.* put in all\)$/trace:         \1/p' "$work/stderr"
