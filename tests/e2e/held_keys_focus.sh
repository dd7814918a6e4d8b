#!/usr/bin/env bash
# Keys held across a change of the focus reach no program: Alt+Enter is pressed and held (the
# full-screen switch), the focus goes to the root window and comes back while both keys are down
# (SDL then reports the held keys as pressed again), the keys are let go; the probe must have read
# no Enter, and reads the keys typed after as usual.
#
#   held_keys_focus.sh <e2e_host_probe>
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../tools/xvfb.sh
. "$here/tools/xvfb.sh"
exe=$(realpath "$1")
work=$(mktemp -d /tmp/fendrak-held.XXXXXX)
pid=
cleanup() {
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  stop_private_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- stdout:" >&2
  cat "$work/stdout" >&2
  exit 1
}
start_private_xvfb || fail "no X server"
"$exe" >"$work/stdout" 2>"$work/stderr" &
pid=$!
window=$(wait_for_window "$(basename "$exe")") || fail "no window"
xdotool windowfocus --sync "$window"
# Ready: a key typed now reaches the program.
wait_line() {
  for _ in $(seq 100); do grep -qx "$1" "$work/stdout" && return 0; sleep 0.05; done
  return 1
}
xdotool key b
wait_line 62 || fail "the probe reads no keys"
xdotool keydown alt keydown Return
sleep 0.5
python3 - <<'PY'
import ctypes
x = ctypes.cdll.LoadLibrary('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
display = ctypes.c_void_p(x.XOpenDisplay(None))
x.XSetInputFocus(display, ctypes.c_ulong(x.XDefaultRootWindow(display)), 1, 0)
x.XSync(display, 0)
PY
sleep 0.5
xdotool windowfocus --sync "$window"
sleep 0.5
xdotool keyup Return keyup alt
xdotool key a
wait_line 61 || fail "the probe reads no keys after the focus came back"
! grep -qx 0d "$work/stdout" || fail "a held Enter reached the program"
xdotool key Escape
wait "$pid" || fail "status $?"
pid=
echo "ok: no held key reached the program"
