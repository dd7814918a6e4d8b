#!/usr/bin/env bash
# Checks a real executable's command line without any display: --help and --version answer with
# status 0, a bad option, an option for another host or a bad key script gives one line and
# status 2, and a headless run writes its picture.
#
#   command_line.sh <executable>
set -euo pipefail
exe=$(realpath "$1")
name=$(basename "$exe")
work=$(mktemp -d /tmp/fendrak-cli.XXXXXX)
export XDG_CONFIG_HOME=$work/config  # never the user's settings
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs the program without a display; sets status, and leaves its output in $work/out and err.
run() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$exe" "$@" >"$work/out" 2>"$work/err" || status=$?
}

run --help
[ "$status" -eq 0 ] || fail "--help: status $status"
grep -q "^Usage: $name \[OPTION\]\.\.\.$" "$work/out" || fail "--help: no usage line"
grep -q "^Keys:$" "$work/out" || fail "--help: no keys"
grep -q "^Exit status:$" "$work/out" || fail "--help: no exit statuses"
[ ! -s "$work/err" ] || fail "--help wrote to stderr"

run --version
[ "$status" -eq 0 ] || fail "--version: status $status"
grep -qx "$name [0-9][0-9.]*" "$work/out" || fail "--version: $(cat "$work/out")"

run --frobnicate
[ "$status" -eq 2 ] || fail "bad option: status $status"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "bad option: not one line"
grep -q "unknown option '--frobnicate'; try '$name --help'" "$work/err" || fail "bad option: $(cat "$work/err")"

# An option the chosen host does not take is refused before anything starts, whatever came before.
run --terminal --volume 50 --scale nearest --window 100x100
[ "$status" -eq 2 ] || fail "window option with --terminal: status $status"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "window option with --terminal: not one line"
grep -q "^$name: --scale is for the window and --headless runs, not for --terminal; try '$name --help'$" "$work/err" ||
  fail "window option with --terminal: $(cat "$work/err")"

run --headless --keys '{Nope}'
[ "$status" -eq 2 ] || fail "bad key script: status $status"
grep -q "unknown key name {Nope}" "$work/err" || fail "bad key script: $(cat "$work/err")"

run --headless --seconds 1 --png "$work/last.png"
[ "$status" -eq 0 ] || fail "headless run: status $status, $(cat "$work/err")"
[ -s "$work/last.png" ] || fail "headless run: no picture"
# Two captures on one file are refused, whatever the spelling of the path.
run --headless --seconds 1 --gif "$work/same" --wav "$work/./same"
[ "$status" -eq 2 ] || fail "two captures on one path: status $status"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "two captures on one path: not one line"
grep -q "^$name: --gif and --wav name the same file; try '$name --help'$" "$work/err" ||
  fail "two captures on one path: $(cat "$work/err")"
[ ! -e "$work/same" ] || fail "two captures on one path: a file was written"
run --headless --seconds 1 --png - --gif /proc/self/fd/1
[ "$status" -eq 2 ] || fail "two captures on standard output: status $status"

# Standard output feeds a pipe: written directly, with no temporary file. (The checks name it
# through /proc, where no file can be made, so that a writer that would put a file in its place
# fails harmlessly even when run as root.)
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --headless --seconds 1 --png - 2>"$work/err" |
  head -c 8 | od -An -tx1 | tr -d ' \n' >"$work/out" || status=$?
[ "$(cat "$work/out")" = 89504e470d0a1a0a ] || fail "--png -: $(cat "$work/out") $(cat "$work/err")"
run --headless --seconds 1 --gif /proc/self/fd/1
[ "$status" -eq 0 ] || fail "--gif /proc/self/fd/1: status $status, $(cat "$work/err")"
[ "$(head -c 6 "$work/out")" = GIF89a ] || fail "--gif /proc/self/fd/1: no GIF"
[ "$(tail -c 1 "$work/out" | od -An -tx1 | tr -d ' ')" = 3b ] || fail "--gif /proc/self/fd/1: no trailer"

# A WAV holds no more than its 32-bit sizes count: a longer one is refused before the run.
run --headless --seconds 86400 --wav "$work/long.wav"
[ "$status" -eq 2 ] || fail "a WAV too long: status $status"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "a WAV too long: not one line"
grep -q "records at most 44739 seconds" "$work/err" || fail "a WAV too long: $(cat "$work/err")"
[ ! -e "$work/long.wav" ] || fail "a WAV too long: a file was written"

# The file size limit fails the write as a full disk does: one line, status 1, no file left.
status=0
(ulimit -f 64 && exec env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --headless --seconds 10 \
  --wav "$work/big.wav") >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "over the file size limit: status $status"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "over the file size limit: not one line: $(cat "$work/err")"
grep -q "big.wav: File too large$" "$work/err" || fail "over the file size limit: $(cat "$work/err")"
[ -z "$(ls -A "$work" | grep -v '^out$\|^err$\|^last.png$')" ] ||
  fail "over the file size limit: left $(ls -A "$work")"

# The sound is written as the run goes: ten minutes of it take no more memory than one.
peak_kb() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' \
    env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --headless --seconds "$1" --wav "$work/sound.wav"
}
short=$(peak_kb 60)
long=$(peak_kb 600)
[ $((long - short)) -lt 20000 ] || fail "--wav memory: ${short} KB for a minute, ${long} KB for ten"
rm -f "$work/sound.wav"
echo "ok: $name"
