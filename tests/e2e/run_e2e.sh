#!/usr/bin/env bash
# Runs a real executable in a window on a private Xvfb, as a user would, and checks it step by step.
#
#   run_e2e.sh [--arg=ARGUMENT]... [--env=VAR=VALUE]... [--settings=LINE]... [--capture-dir]
#              <executable> <steps...>
#   run_e2e.sh --no-display <executable>
#
# The program's settings file is in a fresh folder of the check's own (XDG_CONFIG_HOME), never the
# user's; --settings=LINE puts a line into it before the start.
# --arg=ARGUMENT passes one argument to the program; --env=VAR=VALUE sets an environment variable. --capture-dir starts it with
# "--capture-dir captures" (a fresh folder beside its working directory), where shot then looks.
#
# Steps, in order:
#   NAME              press a key (xdotool key names: 1, Return, Escape, Up, KP_Up, shift+a, ...)
#   type:TEXT         type text (xdotool type)
#   hold:NAME:S       hold a key down for S seconds
#   sleep:S           wait S seconds
#   shot              Ctrl+F5, then take the screenshot the program saved as the current picture
#   window            capture the window as shown on the screen as the current picture
#   window-until:X,Y,W,H:has|lacks:RRGGBB[:MIN]
#                     waits (up to 8 s) until the window as shown has, or lacks, a pixel of that
#                     colour in the area; with MIN, not sooner than MIN seconds after the last key
#   icon:FILE         the window's _NET_WM_ICON holds the picture of the PNG FILE, pixel for pixel
#   changed           the current picture differs from the one before
#   unchanged         ... is the same as the one before
#   exists:FILE       the program has written FILE (in the capture folder, waits up to 5 s)
#   gif-frames:FILE:N the GIF FILE has at least N frames
#   gif-lacks:FILE:RRGGBB no frame of the GIF FILE has a pixel of that colour
#   no-parts          the capture folder holds no hidden part of an unfinished capture
#   wav-sound:FILE:S  the WAV FILE lasts S seconds or more and is not all silence
#   clip:FILE:S       the video FILE has a video and an audio stream, lasts S seconds or more,
#                     and its sound is not all silence (ffprobe and ffmpeg read it)
#   size:WxH          the current picture is W by H pixels
#   has:RRGGBB        the current picture has at least one pixel of that colour
#   lacks:RRGGBB      ... has none
#   pixel:X,Y=RRGGBB  the pixel at X,Y has that colour
#   stdout:TEXT       the program has written the line TEXT to standard output (waits up to 5 s)
#   stderr:TEXT       ... a line containing TEXT to standard error
#   stdout-times:N:TEXT ... has written the line TEXT at least N times
#   lacks-stdout:TEXT ... has not written that line (so far)
#   resize:WxH        move the window to the top left corner and resize it (waits until it has
#                     that size)
#   no-gl             on a machine without a GPU device, the program has loaded no GL driver
#   frames:LOW-HIGH:S the window draws between LOW and HIGH frames a second over S seconds, as
#                     the X server sees them (skipped when the window probe is not built)
#   running           the program has not ended yet
#   close             ask the window to close, as a window manager does
#   close-destroyed   ... and destroy it at once, so that the program's requests about it fail
#   signal:NAME       send the program a signal (TERM, INT, HUP, ...)
#   kill-display      kill the X server under the program
#   ended-within:S    the program has ended within S seconds of the last signal or kill-display
#   only-stderr:TEXT  standard error holds just the line TEXT (besides the note of a missing audio
#                     device)
#   settings-has:LINE the settings file holds the line LINE (waits up to 5 s)
#   exit:N            the program ends by itself (within 10 s) with status N; only settings-has
#                     may follow
#
# E2E_KEEP_DIR=<folder> keeps the pictures taken there.
#
# --no-display starts the program without any display and expects one line on standard error that
# says it cannot open a window and names --terminal and --headless, and a non-zero status.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../tools/xvfb.sh
. "$here/tools/xvfb.sh"

fail() {
  echo "FAIL: $*" >&2
  # A step that fails because the program has gone says how it went.
  if [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null; then
    local status=0
    wait "$pid" || status=$?
    pid=
    if [ "$status" -gt 128 ]; then
      echo "--- the program has ended, killed by SIG$(kill -l $((status - 128)))" >&2
    else
      echo "--- the program has ended with status $status" >&2
    fi
  fi
  if [ -n "${work:-}" ]; then
    [ -s "$work/stderr" ] && { echo "--- program's stderr:" >&2; cat "$work/stderr" >&2; }
    [ -s "$work/stdout" ] && { echo "--- program's stdout:" >&2; cat "$work/stdout" >&2; }
  fi
  exit 1
}

no_display() {
  local exe=$1 status=0
  local err
  err=$(mktemp)
  local config
  config=$(mktemp -d)
  XDG_CONFIG_HOME=$config env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$exe" 2>"$err" >/dev/null ||
    status=$?
  rm -rf "$config"
  local lines
  lines=$(wc -l <"$err")
  cat "$err"
  grep -q "cannot open a window" "$err" || { rm -f "$err"; fail "no message about the window"; }
  grep -q -- "--terminal.*--headless" "$err" || { rm -f "$err"; fail "the line names no way on"; }
  rm -f "$err"
  [ "$lines" -eq 1 ] || fail "expected one line on stderr, got $lines"
  [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "expected a non-zero status (not a hang), got $status"
  echo "ok: one line, status $status"
}

if [ "${1:-}" = "--no-display" ]; then
  no_display "$2"
  exit 0
fi
arguments=()
environment=()
settings_lines=()
capture_dir=
while [ $# -gt 0 ]; do
  case $1 in
    --arg=*) arguments+=("${1#--arg=}") ;;
    --env=*) environment+=("${1#--env=}") ;;
    --settings=*) settings_lines+=("${1#--settings=}") ;;
    --capture-dir) capture_dir=captures; arguments+=(--capture-dir captures) ;;
    *) break ;;
  esac
  shift
done
[ $# -ge 1 ] || { echo "usage: $0 <executable> <steps...>" >&2; exit 2; }
exe=$(realpath "$1")
shift
name=$(basename "$exe")
close_window=$(realpath -m "${E2E_CLOSE_WINDOW:-$(dirname "$exe")/e2e_close_window}")

work=$(mktemp -d /tmp/fendrak-e2e.XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  stop_private_xvfb
  if [ -n "${E2E_KEEP_DIR:-}" ]; then
    mkdir -p "$E2E_KEEP_DIR" && cp "$work"/*.png "$work"/captures/*.png "$E2E_KEEP_DIR"/ 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
start_private_xvfb || fail "no X server"

cd "$work"
export XDG_CONFIG_HOME=$work/config
# The sound library's client keeps its runtime folder here: without a runtime folder of the
# session it would make one more under /tmp for every check (its link to it is in the config
# folder above), and try every name taken before whenever a window opens the audio device.
export PULSE_RUNTIME_PATH=$work/pulse
settings_file=$XDG_CONFIG_HOME/fendrak/settings
if [ ${#settings_lines[@]} -gt 0 ]; then
  mkdir -p "$(dirname "$settings_file")"
  printf '%s\n' "${settings_lines[@]}" >"$settings_file"
fi
[ -z "$capture_dir" ] || mkdir "$capture_dir"
shots_in=$work/$capture_dir
# (a job started with & would have SIGINT and SIGQUIT ignored, and the program keeps them so)
env --default-signal=INT,QUIT "${environment[@]}" "$exe" "${arguments[@]}" >"$work/stdout" \
  2>"$work/stderr" &
pid=$!
window=$(wait_for_window "$name") || fail "no window named $name appeared"
xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.3  # the first picture
picture=
shots=0

hex_of() { convert "$picture" -format "%[hex:p{$1}]" info: | cut -c1-6; }
has_colour() { convert "$picture" -format %c histogram:info:- | grep -qi "#$1\b"; }

for step in "$@"; do
  echo "step: $step"
  case $step in
    type:*) xdotool type --delay 40 "${step#type:}" ;;
    sleep:*) sleep "${step#sleep:}" ;;
    shot)
      previous=$picture
      key_at=$(date +%s%N)  # before the key goes out, so that nothing it does comes sooner
      xdotool key --clearmodifiers ctrl+F5
      shots=$((shots + 1))
      picture=$shots_in/$(printf '%s-%04d.png' "$name" "$shots")
      for _ in $(seq 50); do [ -s "$picture" ] && break; sleep 0.1; done
      [ -s "$picture" ] || fail "no screenshot $(basename "$picture") was saved"
      sleep 0.2  # written in full
      ;;
    window)
      previous=$picture
      picture=$work/window-$RANDOM.png
      import -window "$window" "$picture" || fail "cannot capture the window"
      ;;
    window-until:*)
      IFS=: read -r area how colour least <<<"${step#window-until:}"
      IFS=, read -r ax ay aw ah <<<"$area"
      started=$(date +%s%N)
      met=
      while [ $(($(date +%s%N) - started)) -lt 8000000000 ]; do
        import -window "$window" "$work/poll.png" || fail "cannot capture the window"
        found=no
        convert "$work/poll.png" -crop "${aw}x${ah}+${ax}+${ay}" +repage -format %c histogram:info:- |
          grep -qi "#$colour\b" && found=yes
        if { [ "$how" = has ] && [ $found = yes ]; } || { [ "$how" = lacks ] && [ $found = no ]; }; then
          met=$(date +%s%N)
          break
        fi
        sleep 0.05
      done
      [ -n "$met" ] || fail "the window's area $area still does not $how $colour"
      if [ -n "$least" ]; then
        after_ms=$(((met - key_at) / 1000000))
        echo "after $after_ms ms"
        awk -v ms="$after_ms" -v s="$least" 'BEGIN { exit !(ms >= s * 1000) }' ||
          fail "the window's area $area came to $how $colour after $after_ms ms, before $least s"
      fi
      ;;
    icon:*)
      xprop -id "$window" -notype -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON >"$work/icon.txt" ||
        fail "cannot read the window's properties"
      convert "${step#icon:}" -depth 8 rgba:"$work/icon.rgba" || fail "cannot read ${step#icon:}"
      size=$(identify -format '%w %h' "${step#icon:}")
      python3 - "$work/icon.txt" "$work/icon.rgba" $size <<'PY' || fail "the window's icon is not ${step#icon:}"
import sys
text = open(sys.argv[1]).read()
if "=" not in text:
    sys.exit("no _NET_WM_ICON: " + text.strip())
values = [int(v) for v in text.split("=", 1)[1].split(",")]
width, height = int(sys.argv[3]), int(sys.argv[4])
rgba = open(sys.argv[2], "rb").read()
expected = [width, height] + [
    rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2] for i in range(0, len(rgba), 4)]
print(f"_NET_WM_ICON: {values[0]}x{values[1]}, {len(set(values[2:]))} colours")
sys.exit(0 if values[:len(expected)] == expected else 1)
PY
      ;;
    settings-has:*)
      for _ in $(seq 50); do grep -qxF "${step#settings-has:}" "$settings_file" 2>/dev/null && break; sleep 0.1; done
      grep -qxF "${step#settings-has:}" "$settings_file" 2>/dev/null ||
        fail "the settings file has no line '${step#settings-has:}': $(cat "$settings_file" 2>/dev/null)"
      ;;
    unchanged)
      [ -n "${previous:-}" ] || fail "unchanged needs two pictures"
      differing=$(compare -metric AE "$previous" "$picture" null: 2>&1 || true)
      [ "${differing%% *}" = "0" ] || fail "the picture has changed ($differing pixels)"
      ;;
    exists:*)
      file=$shots_in/${step#exists:}
      for _ in $(seq 50); do [ -s "$file" ] && break; sleep 0.1; done
      [ -s "$file" ] || fail "no file ${step#exists:} was written"
      ;;
    no-parts)
      parts=$(find "$shots_in" -maxdepth 1 -name '.*.part' -printf '%f ')
      [ -z "$parts" ] || fail "unfinished captures are left: $parts"
      ;;
    gif-frames:*)
      arg=${step#gif-frames:}
      frames=$(identify "$shots_in/${arg%%:*}" | wc -l)
      [ "$frames" -ge "${arg#*:}" ] || fail "${arg%%:*} has $frames frames, expected ${arg#*:} or more"
      echo "$frames frames"
      ;;
    gif-lacks:*)
      arg=${step#gif-lacks:}
      colours=$(convert "$shots_in/${arg%%:*}" -coalesce -append -format %c histogram:info:-) ||
        fail "cannot read ${arg%%:*}"
      [ -n "$colours" ] || fail "${arg%%:*} has no pixels"
      # (a GIF's colours come with their alpha: #RRGGBBFF)
      ! grep -Eqi "#${arg#*:}(FF)?\b" <<<"$colours" || fail "${arg%%:*} has a pixel of colour ${arg#*:}"
      ;;
    wav-sound:*)
      arg=${step#wav-sound:}
      python3 - "$shots_in/${arg%%:*}" "${arg#*:}" <<'PY' || fail "${arg%%:*} holds no sound of ${arg#*:} s"
import array, sys, wave
with wave.open(sys.argv[1]) as w:
    seconds = w.getnframes() / w.getframerate()
    samples = array.array("h", w.readframes(w.getnframes()))
print(f"{seconds:.2f} s, peak {max(map(abs, samples), default=0)}")
sys.exit(0 if seconds >= float(sys.argv[2]) and any(samples) else 1)
PY
      ;;
    clip:*)
      arg=${step#clip:}
      clip=$shots_in/${arg%%:*}
      streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$clip" | sort | tr '\n' ' ')
      [ "$streams" = "audio video " ] || fail "${arg%%:*} has the streams: $streams"
      length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$clip")
      peak=$(ffmpeg -nostats -i "$clip" -af volumedetect -f null - 2>&1 | sed -n 's/.*max_volume: \(.*\) dB/\1/p')
      echo "$length s, peak $peak dB"
      python3 -c "import sys; sys.exit(0 if float('$length') >= float('${arg#*:}') and float('$peak') > -60 else 1)" ||
        fail "${arg%%:*} lasts $length s with a peak of $peak dB"
      ;;
    changed)
      [ -n "${previous:-}" ] || fail "changed needs two pictures"
      differing=$(compare -metric AE "$previous" "$picture" null: 2>&1 || true)
      [ "${differing%% *}" != "0" ] || fail "the picture has not changed"
      ;;
    size:*)
      actual=$(identify -format '%wx%h' "$picture")
      [ "$actual" = "${step#size:}" ] || fail "picture is $actual, expected ${step#size:}"
      ;;
    has:*) has_colour "${step#has:}" || fail "no pixel of colour ${step#has:}" ;;
    lacks:*) ! has_colour "${step#lacks:}" || fail "a pixel of colour ${step#lacks:}" ;;
    pixel:*)
      arg=${step#pixel:}
      actual=$(hex_of "${arg%%=*}")
      [ "${actual^^}" = "${arg#*=}" ] || fail "pixel ${arg%%=*} is $actual, expected ${arg#*=}"
      ;;
    stdout:*)
      for _ in $(seq 50); do grep -qxF "${step#stdout:}" "$work/stdout" && break; sleep 0.1; done
      grep -qxF "${step#stdout:}" "$work/stdout" || fail "no line '${step#stdout:}' on stdout"
      ;;
    hold:*)
      arg=${step#hold:}
      xdotool keydown "${arg%%:*}"
      sleep "${arg#*:}"
      xdotool keyup "${arg%%:*}"
      ;;
    stdout-times:*)
      arg=${step#stdout-times:}
      for _ in $(seq 50); do
        [ "$(grep -cxF "${arg#*:}" "$work/stdout")" -ge "${arg%%:*}" ] && break
        sleep 0.1
      done
      count=$(grep -cxF "${arg#*:}" "$work/stdout" || true)
      [ "$count" -ge "${arg%%:*}" ] || fail "line '${arg#*:}' $count times on stdout, expected ${arg%%:*}"
      ;;
    lacks-stdout:*)
      ! grep -qxF "${step#lacks-stdout:}" "$work/stdout" || fail "a line '${step#lacks-stdout:}' on stdout"
      ;;
    resize:*)
      size=${step#resize:}
      xdotool windowmove "$window" 0 0  # so that the whole window stays on the screen
      xdotool windowsize "$window" "${size%x*}" "${size#*x}"
      # Done once the X server has it (and so has sent the program its new size).
      for _ in $(seq 50); do
        xwininfo -id "$window" | grep -q "Width: ${size%x*}$" &&
          xwininfo -id "$window" | grep -q "Height: ${size#*x}$" && break
        sleep 0.1
      done
      ;;
    no-gl)
      if compgen -G "/dev/dri/card*" >/dev/null || compgen -G "/dev/dri/renderD*" >/dev/null; then
        echo "skipped: this machine has a GPU device"
        continue
      fi
      loaded=$(grep -E -i 'libGL[X.]|libGLdispatch|libEGL|_dri\.so|llvmpipe|swrast' "/proc/$pid/maps" || true)
      [ -z "$loaded" ] || fail "a GL driver is loaded: $(echo "$loaded" | awk '{print $6}' | sort -u | tr '\n' ' ')"
      ;;
    frames:*)
      arg=${step#frames:}
      range=${arg%%:*}
      if [ -z "${E2E_WINDOW_PROBE:-}" ] || [ ! -x "$E2E_WINDOW_PROBE" ]; then
        echo "skipped: no window probe"
        continue
      fi
      counted=$("$E2E_WINDOW_PROBE" "$window" frames "${arg#*:}") || fail "the window probe failed"
      echo "$counted"
      rate=$(echo "$counted" | sed -n 's/.*(\([0-9.]*\) a second).*/\1/p')
      awk -v r="$rate" -v lo="${range%-*}" -v hi="${range#*-}" 'BEGIN { exit !(r >= lo && r <= hi) }' ||
        fail "$rate frames a second, expected ${range%-*} to ${range#*-}"
      ;;
    stderr:*)
      for _ in $(seq 50); do grep -qF "${step#stderr:}" "$work/stderr" && break; sleep 0.1; done
      grep -qF "${step#stderr:}" "$work/stderr" || fail "nothing like '${step#stderr:}' on stderr"
      ;;
    running) kill -0 "$pid" 2>/dev/null || fail "the program has ended" ;;
    close) "$close_window" "$window" || fail "cannot ask the window to close" ;;
    close-destroyed) "$close_window" "$window" --destroy || fail "cannot close and destroy the window" ;;
    signal:*)
      kill -s "${step#signal:}" "$pid"
      sent_at=$(date +%s%N)
      ;;
    kill-display)
      kill -KILL "$XVFB_PID"
      sent_at=$(date +%s%N)
      ;;
    ended-within:*)
      limit_ns=$(awk -v s="${step#ended-within:}" 'BEGIN { printf "%d", s * 1e9 }')
      while kill -0 "$pid" 2>/dev/null && [ $(($(date +%s%N) - sent_at)) -lt $((limit_ns + 2000000000)) ]; do
        sleep 0.005
      done
      # The process is gone once its status can be had; a zombie still answers kill -0.
      ended_ns=$(($(date +%s%N) - sent_at))
      status=0
      wait "$pid" || status=$?
      pid_done=$status
      pid=
      [ "$ended_ns" -le "$limit_ns" ] ||
        fail "the program ended $((ended_ns / 1000000)) ms after, expected within ${step#ended-within:} s"
      echo "ended after $((ended_ns / 1000000)) ms with status $status"
      ;;
    only-stderr:*)
      [ "$(grep -v '^audio: ' "$work/stderr" || true)" = "${step#only-stderr:}" ] ||
        fail "standard error is not just the line '${step#only-stderr:}'"
      ;;
    exit:*)
      if [ -z "$pid" ] && [ -n "${pid_done:-}" ]; then
        [ "$pid_done" = "${step#exit:}" ] || fail "exit status $pid_done, expected ${step#exit:}"
        continue
      fi
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -0 "$pid" 2>/dev/null && fail "the program did not end"
      status=0
      wait "$pid" || status=$?
      pid=
      [ "$status" = "${step#exit:}" ] || fail "exit status $status, expected ${step#exit:}"
      ;;
    *)
      key_at=$(date +%s%N)
      xdotool key --clearmodifiers "$step"
      sleep 0.05
      ;;
  esac
done
[ -z "$pid" ] || fail "the steps must end with exit:N"
echo "ok: $name"
