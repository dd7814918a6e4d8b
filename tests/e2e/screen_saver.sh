#!/usr/bin/env bash
# The savers as screen savers, with the real daemon on a private Xvfb: the daemon runs a saver by
# its installed command line when told to activate, the saver fills the screen in its 4:3 box
# with black bars (its picture one of the headless host's frames of the same saver, cell by cell),
# and the deactivation ends it at once. Then a preview in a small window of another client, which
# follows the window's size and ends with status 0 on SIGTERM; a missing window, a window of its
# own closed, and a saver whose display goes away (status 1).
#
#   screen_saver.sh <folder of the savers> <saverpick> <e2e_plain_window> <e2e_close_window>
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
close_window=$4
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

# The headless host's pictures of the same saver, frame by frame, each reduced to one value per
# two text cells. Until comet A's first bounce (0.7 s) the comets fly as they do with any seed.
"$saverpick" --headless --saver 4 --seconds 1 --gif "$work/headless.gif" ||
  fail "the headless run failed"
convert "$work/headless.gif" -coalesce -scale 40x25\! "$work/headless-%03d.png"

# Checks a capture: black bars outside the box at x, y of w by h, and inside it the saver's
# picture as one of the headless frames, cell by cell (at most 1% of the cells differ, where
# scaling mixes a comet into the cells beside it).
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
  convert "$picture" -crop "${w}x${h}+${x}+${y}" +repage -scale 40x25\! "$work/cells.png"
  local differ fewest=1000 frame
  for frame in "$work"/headless-*.png; do
    differ=$(compare -metric AE -fuzz 3% "$work/cells.png" "$frame" null: 2>&1 || true)
    differ=${differ%% *}
    [ "$differ" -ge "$fewest" ] 2>/dev/null || fewest=$differ
  done
  echo "$(basename "$picture"): $fewest of 1000 cells differ from the closest headless frame"
  [ "$fewest" -le 10 ] || fail "$picture: $fewest of 1000 cells differ from every headless frame"
}
# Whether the window shows the shaded field yet, down to its last rows: a whole picture is sent
# from the top down.
shows_field() {
  import -window "$1" "$work/shot.png" 2>/dev/null &&
    [ "$(convert "$work/shot.png" -gravity south -crop 40x4+0+0 -format '%[fx:mean>0.05]' info:)" = 1 ]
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
activated=$(now_ms)
as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate failed"
# The saver's process: a live descendant of the daemon started here, found by its name (a saver
# left by an earlier run, perhaps a zombie that no one reaps, has the same name and owner).
hack() {
  ps -e -o pid=,ppid=,stat=,comm= | awk -v top="$daemon" -v name="$saver" '
    { parent[$1] = $2; state[$1] = $3; comm[$1] = $4 }
    END {
      for (p in comm) {
        if (comm[p] != name || state[p] ~ /^Z/) continue
        for (q = parent[p]; q > 1; q = parent[q]) if (q == top) { print p; exit 0 }
      }
      exit 1
    }'
}
# The picture first, while the comets still fly as with any seed; then the saver's process.
wait_until shows_field root || fail "the screen never showed the saver"
echo "activated: the saver's picture taken $(($(now_ms) - activated)) ms after -activate"
wait_until hack >/dev/null || fail "the daemon did not start $saver"
pid=$(hack)
check_box "$work/shot.png" 100 0 800 600
# The daemon's process that started the saver passes the SIGTERM on and then ends itself: its end
# marks when the saver was told to stop, so that the daemon's own pace (seconds on a loaded
# machine) is told apart from the saver's.
parent=$(awk '/^PPid:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) ||
  fail "$saver ended before -deactivate"
start=$(now_ms)
as_user xscreensaver-command -deactivate >/dev/null || fail "-deactivate failed"
told= ended=
end=$(($(now_ms) + 10000))
until [ -n "$ended" ]; do
  [ -n "$told" ] || ! gone "$parent" || told=$(now_ms)
  gone "$pid" && ended=$(now_ms) && break
  [ "$(now_ms)" -lt "$end" ] || fail "$saver still runs 10 s after -deactivate"
  sleep 0.01
done
told=${told:-$ended}
echo "deactivated: the daemon told $saver to stop $((told - start)) ms after -deactivate;" \
  "it ended $((ended - told)) ms later"
# At once: well within a second even on a loaded machine (it takes some 30 ms).
[ $((ended - told)) -lt 1000 ] || fail "$saver took $((ended - told)) ms to end after SIGTERM"
kill "$daemon" && wait "$daemon" 2>/dev/null || true
daemon=

# A preview in a small window of another client, which then grows wider: both pictures taken
# at once, while the comets still fly as with any seed, and compared after.
coproc owner_window { "$plain_window" 200x150; }  # ends with the display
read -r -t 10 window <&"${owner_window[0]}" || fail "no preview window"
"$savers/$saver" -window-id "$window" 2>"$work/preview.log" &
pid=$!
wait_until shows_field "$window" || fail "the preview never showed the saver"
mv "$work/shot.png" "$work/small.png"
xdotool windowsize "$window" 400 150
# The wider window's picture: the left bar black again, the box shaded down to its last rows.
shows_wide_field() {
  shows_field "$window" && [ "$(identify -format %w "$work/shot.png")" = 400 ] &&
    [ "$(convert "$work/shot.png" -crop 100x150+0+0 -format '%[fx:maxima]' info:)" = 0 ]
}
wait_until shows_wide_field || fail "the preview did not follow its window's new size"
check_box "$work/small.png" 0 0 200 150
check_box "$work/shot.png" 100 0 200 150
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

# The same preview with its pictures sent over the connection, as to a server that cannot share
# memory with it: the window made 300x150 first (cleared to black), so that the box at 50 is new.
xdotool windowsize "$window" 300 150
FENDRAK_SAVER_NO_SHM=1 "$savers/$saver" -window-id "$window" 2>"$work/connection.log" &
pid=$!
shows_new_box() {
  shows_field "$window" && [ "$(identify -format %w "$work/shot.png")" = 300 ] &&
    [ "$(convert "$work/shot.png" -crop 50x150+0+0 -format '%[fx:maxima]' info:)" = 0 ] &&
    [ "$(convert "$work/shot.png" -crop 50x150+250+0 -format '%[fx:maxima]' info:)" = 0 ]
}
wait_until shows_new_box || fail "the preview over the connection never showed the saver"
check_box "$work/shot.png" 50 0 200 150
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "status $status after SIGTERM over the connection"
[ ! -s "$work/connection.log" ] || fail "the preview over the connection wrote to standard error"

# A window that is not there, and a window of its own that is closed as a window manager closes it.
status=0
"$savers/$saver" -window-id 0x1ffffff 2>"$work/missing.log" || status=$?
[ "$status" = 1 ] && grep -q "no window 0x1ffffff" "$work/missing.log" ||
  fail "a missing window gave status $status"
"$savers/$saver" 2>"$work/own.log" &
pid=$!
own=$(wait_for_window "$saver") || fail "no window of its own"
wait_until shows_field "$own" || fail "its own window never showed the saver"
"$close_window" "$own"
wait_until gone "$pid" || fail "$saver still runs after its window was closed"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "status $status after its window was closed"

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
