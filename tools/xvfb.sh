# Shell helpers (sourced, not run) for a private X server: each caller gets a display number of its
# own, so several checks can run at the same time without meeting on one screen.

# Starts Xvfb on a free display and exports DISPLAY; XVFB_PID holds its process. The screen is
# 1280x1024 unless a size (WxH) is given. XVFB_OPTIONS holds more arguments for the server (for
# example "-extension MIT-SHM", a server without shared-memory images).
start_private_xvfb() {
  local size=${1:-1280x1024} fifo
  fifo=$(mktemp -u /tmp/fendrak-xvfb.XXXXXX)
  mkfifo "$fifo"
  # shellcheck disable=SC2086  # XVFB_OPTIONS is a list of words
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset ${XVFB_OPTIONS:-} 3>"$fifo" \
    >/dev/null 2>&1 &
  XVFB_PID=$!
  local number
  if ! read -r -t 10 number <"$fifo"; then
    rm -f "$fifo"
    echo "xvfb: the X server did not start" >&2
    return 1
  fi
  rm -f "$fifo"
  export DISPLAY=":$number"
}

stop_private_xvfb() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}

# Prints the id of the program's window once it is mapped (waits up to 10 s).
wait_for_window() {
  local name=$1 id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Sends keys to the window: "sleep:S" pauses S seconds, anything else is an xdotool key name
# (1, Return, Escape, ctrl+F5, Page_Down, adiaeresis ...).
send_keys() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  local key
  for key in "$@"; do
    case $key in
      sleep:*) sleep "${key#sleep:}" ;;
      *) xdotool key --clearmodifiers "$key"; sleep 0.05 ;;
    esac
  done
}

# Finds a program's executable in a build folder.
find_executable() {
  local build=$1 name=$2
  find "$build" -type f -perm -u+x -name "$name" -not -path '*/CMakeFiles/*' | head -n1
}
