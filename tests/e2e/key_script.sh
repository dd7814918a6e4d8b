#!/usr/bin/env bash
# Checks a real executable's key script on a headless run: the last picture after SCRIPT is the
# one after SAME (the same keys as the program reads them, given another way) and not the one
# after OTHER. No display is needed.
#
#   key_script.sh <executable> <seconds> <SCRIPT> <SAME> <OTHER>
set -euo pipefail
exe=$(realpath "$1")
seconds=$2
work=$(mktemp -d /tmp/fendrak-keys.XXXXXX)
export XDG_CONFIG_HOME=$work/config  # never the user's settings
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs the program with a key script and leaves its last picture in $work/<name>.png.
picture() {
  local name=$1 keys=$2 status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --headless --seconds "$seconds" --keys "$keys" \
    --png "$work/$name.png" 2>"$work/err" || status=$?
  [ "$status" -eq 0 ] || fail "--keys '$keys': status $status, $(cat "$work/err")"
}

picture script "$3"
picture same "$4"
picture other "$5"
cmp -s "$work/script.png" "$work/same.png" || fail "--keys '$3' does not show what '$4' shows"
if cmp -s "$work/script.png" "$work/other.png"; then
  fail "--keys '$3' shows what '$5' shows"
fi
echo "ok: $(basename "$exe") --keys '$3'"
