#!/usr/bin/env bash
# The savers as screen savers, with the real daemon on a private Xvfb: the daemon runs a saver by
# its installed command line when told to activate, the saver fills the screen in its 4:3 box
# (its picture as the headless host draws it, in shape and colours), and the deactivation ends it
# at once. Then a preview in a small window of another client, which follows the window's size,
# ends with status 0 on SIGTERM, and a saver whose display goes away ends with status 1.
#
#   screen_saver.sh <folder of the savers> <saverpick> <e2e_plain_window>
#
# The daemon refuses to start its programs as root: run as root (as CI does), the daemon runs as a
# throwaway user made for it.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../tools/xvfb.sh
. "$here/tools/xvfb.sh"
savers=$(cd "$1" && pwd)
saverpick=$2
plain_window=$3
saver=fendrak-comets  # the shaded field shows the box's whole shape
user_name=fendrak-saver-check

work=$(mktemp -d)
chmod 755 "$work"
daemon=
cleanup() {
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null
  stop_private_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log"):" >&2; cat "$log" >&2; }
  done
  exit 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Waits up to 10 s for a command to succeed.
wait_until() {
  local end=$(($(now_ms) + 10000))
  until "$@"; do
    [ "$(now_ms)" -lt "$end" ] || return 1
    sleep 0.02
  done
}
# Whether a process has ended: gone, or a zombie that its parent (here perhaps an init that reaps
# late) has not collected yet.
gone() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

# The headless host's picture of the same saver, reduced to one value per text cell.
"$saverpick" --headless --saver 4 --seconds 0.5 --png "$work/headless.png" ||
  fail "the headless run failed"
convert "$work/headless.png" -scale 80x25\! "$work/headless-cells.png"

# Checks a capture: black bars outside the box at x, y of w by h, and inside it the saver's
# picture cell by cell (the comets and their trails may differ: at most 5% of the cells).
check_box() {
  local picture=$1 x=$2 y=$3 w=$4 h=$5 width height
  width=$(identify -format %w "$picture")
  height=$(identify -format %h "$picture")
  for bar in "${x}x${height}+0+0" "$((width - x - w))x${height}+$((x + w))+0" \
    "${width}x${y}+0+0" "${width}x$((height - y - h))+0+$((y + h))"; do
    case $bar in 0x* | *x0+*) continue ;; esac
    [ "$(convert "$picture" -crop "$bar" +repage -format '%[fx:maxima]' info:)" = 0 ] ||
      fail "$picture: the bar $bar is not black"
  done
  convert "$picture" -crop "${w}x${h}+${x}+${y}" +repage -scale 80x25\! "$work/cells.png"
  local differ
  differ=$(compare -metric AE -fuzz 12% "$work/cells.png" "$work/headless-cells.png" null: 2>&1 ||
    true)
  [ "${differ%% *}" -le 100 ] 2>/dev/null ||
    fail "$picture: $differ of the 2000 cells differ from the headless picture"
}
# Whether the middle of the screen shows the shaded field yet.
shows_field() {
  import -window "$1" "$work/shot.png" 2>/dev/null &&
    [ "$(convert "$work/shot.png" -gravity center -crop 40x40+0+0 -format '%[fx:mean>0.05]' info:)" = 1 ]
}

# The daemon on a 1000x600 screen: a box of 800x600 with bars of 100 at the sides.
start_private_xvfb 1000x600 || fail "no Xvfb"
run_as=()
home=$work/home
mkdir -p "$home"
if [ "$(id -u)" -eq 0 ]; then
  id "$user_name" >/dev/null 2>&1 || useradd --no-create-home --home-dir /nonexistent \
    --shell /usr/sbin/nologin "$user_name" 2>/dev/null || id "$user_name" >/dev/null ||
    fail "cannot make the user $user_name"
  chown "$user_name" "$home"
  run_as=(runuser -u "$user_name" --)
fi
# The saver's installed command line; the daemon finds it on the PATH as in its own folder.
cat >"$home/.xscreensaver" <<CONF
mode: one
selected: 0
programs: $saver --root \n
fade: False
unfade: False
lock: False
splash: False
timeout: 1:00:00
CONF
as_user() { "${run_as[@]}" env HOME="$home" DISPLAY="$DISPLAY" PATH="$savers:$PATH" "$@"; }
as_user xscreensaver -no-splash >"$work/daemon.log" 2>&1 &
daemon=$!
wait_until as_user xscreensaver-command -version >/dev/null 2>&1 || fail "the daemon did not start"
as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate failed"
hack_user=$(id -un)
[ ${#run_as[@]} -eq 0 ] || hack_user=$user_name
hack() { pgrep -u "$hack_user" -x "$saver" 2>/dev/null | head -n1 | grep .; }
wait_until hack >/dev/null || fail "the daemon did not start $saver"
pid=$(hack)
wait_until shows_field root || fail "the screen never showed the saver"
sleep 0.3  # a few frames more: the whole field is drawn
import -window root "$work/root.png"
check_box "$work/root.png" 100 0 800 600
start=$(now_ms)
as_user xscreensaver-command -deactivate >/dev/null || fail "-deactivate failed"
wait_until gone "$pid" || fail "$saver still runs after -deactivate"
took=$(($(now_ms) - start))
echo "deactivated: $saver ended $took ms after -deactivate"
# At once: well within a second even on a loaded machine (it takes some 30 ms).
[ "$took" -lt 1000 ] || fail "$saver took $took ms to end after -deactivate"
kill "$daemon" && wait "$daemon" 2>/dev/null || true
daemon=

# A preview in a small window of another client, which then grows wider.
coproc owner_window { "$plain_window" 200x150; }
owner=$owner_window_PID
read -r -t 10 window <&"${owner_window[0]}" || fail "no preview window"
"$savers/$saver" -window-id "$window" 2>"$work/preview.log" &
pid=$!
wait_until shows_field "$window" || fail "the preview never showed the saver"
size=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
case $size in
  200x150) check_box "$work/shot.png" 0 0 200 150 ;;
  *) fail "the preview window is $size" ;;
esac
xdotool windowsize "$window" 400 150
wait_until eval '[ "$(xwininfo -id "$window" | awk "/Width:/ {print \$2}")" = 400 ]' ||
  fail "the preview window did not grow"
sleep 0.2
import -window "$window" "$work/wide.png"
check_box "$work/wide.png" 100 0 200 150
start=$(now_ms)
kill -TERM "$pid"
wait_until gone "$pid" || fail "$saver still runs after SIGTERM"
took=$(($(now_ms) - start))
status=0
wait "$pid" || status=$?
echo "SIGTERM: $saver ended $took ms after it, status $status"
[ "$took" -lt 1000 ] || fail "$saver took $took ms to end after SIGTERM"
[ "$status" = 0 ] || fail "status $status after SIGTERM"
[ ! -s "$work/preview.log" ] || fail "the preview wrote to standard error"

# The display goes away under a saver.
"$savers/$saver" -window-id "$window" 2>"$work/lost.log" &
pid=$!
wait_until shows_field "$window" || fail "the second preview never showed the saver"
# (the window's owner goes with the display)
stop_private_xvfb
wait_until gone "$pid" || fail "$saver still runs without its display"
status=0
wait "$pid" || status=$?
[ "$status" = 1 ] || fail "status $status when the display closed"
grep -q "the display closed" "$work/lost.log" || fail "no line about the closed display"
echo "screen saver: every check passed"
