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
grep -q "^$name: --scale is for the window, not for --terminal; try '$name --help'$" "$work/err" ||
  fail "window option with --terminal: $(cat "$work/err")"

run --headless --keys '{Nope}'
[ "$status" -eq 2 ] || fail "bad key script: status $status"
grep -q "unknown key name {Nope}" "$work/err" || fail "bad key script: $(cat "$work/err")"

run --headless --seconds 1 --png "$work/last.png"
[ "$status" -eq 0 ] || fail "headless run: status $status, $(cat "$work/err")"
[ -s "$work/last.png" ] || fail "headless run: no picture"
echo "ok: $name"
