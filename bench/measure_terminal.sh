#!/usr/bin/env bash
# Measures a program running with --terminal in an 80x25 tmux pane on a private server: the bytes
# it writes to the terminal per second (read through tmux's pipe-pane), its share of a core and
# the tmux server's (from /proc) over the same seconds, and the host's own trace of the time from
# a key stroke to the written change, and the process's wakes (voluntary switches of all its
# threads) a second.
#
#   bench/measure_terminal.sh <executable> <seconds> [hex bytes to type first...]
#   bench/measure_terminal.sh build/release/saverpick/saverpick 10 31 0d     # saver 1
set -euo pipefail
program=$(realpath "$1")
seconds=$2
shift 2
work=$(mktemp -d)
socket="fendrak-measure-$$"
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tmux_ kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tmux_ new-session -d -s m -x 80 -y 25 \
  "sh -c 'echo \$\$ > $work/pid; exec env COLORTERM=truecolor FENDRAK_HOST_TRACE=1 $program --terminal' 2> $work/stderr; sleep 600"
tmux_ pipe-pane -t m -O "cat > $work/output"
sleep 1
for byte in "$@"; do
  tmux_ send-keys -t m -H "$byte"
  sleep 0.2
done
sleep 1
pid=$(cat "$work/pid")
# Nanoseconds on a core, of all the process's threads (the scheduler's own count, finer than the
# clock ticks of /proc/PID/stat).
ticks() { cat /proc/"$1"/task/*/schedstat | awk '{n += $1} END {printf "%d\n", n}'; }
wakes() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
tmux_pid=$(tmux_ display-message -p '#{pid}')
bytes_before=$(stat -c %s "$work/output")
ticks_before=$(ticks "$pid")
wakes_before=$(wakes "$pid")
tmux_ticks_before=$(ticks "$tmux_pid")
start=$(date +%s.%N)
sleep "$seconds"
bytes_after=$(stat -c %s "$work/output")
ticks_after=$(ticks "$pid")
wakes_after=$(wakes "$pid")
tmux_ticks_after=$(ticks "$tmux_pid")
end=$(date +%s.%N)
# A few keys more, each after the screen settled, for the key latency; then the quit key.
for _ in 1 2 3 4 5; do
  tmux_ send-keys -t m -H 61
  sleep 0.3
done
tmux_ send-keys -t m -H 1d
sleep 0.5
hz=1000000000
awk -v b="$((bytes_after - bytes_before))" -v t="$((ticks_after - ticks_before))" \
    -v x="$((tmux_ticks_after - tmux_ticks_before))" -v w="$((wakes_after - wakes_before))" \
    -v s="$start" -v e="$end" -v hz="$hz" 'BEGIN {
  d = e - s
  printf "written: %.0f bytes/s (%.2f KB/s) over %.1f s\n", b / d, b / d / 1024, d
  printf "cpu: %.2f%% of a core\n", 100 * t / hz / d
  printf "tmux cpu: %.2f%% of a core\n", 100 * x / hz / d
  printf "wakes: %.0f a second\n", w / d
}'
grep '^host:' "$work/stderr" || true
