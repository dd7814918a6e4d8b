#!/usr/bin/env bash
# tools/web.sh serve: on a port another program holds it says so in one line that names the port
# and how to choose another (no traceback), a word that is no port is refused the same way, and a
# free port serves the folder, the WebAssembly as application/wasm. Runs a copy of the scripts on a folder of its own, so that it needs
# no web build.
#
#   tests/tools/web_serve.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
holder=
server=
cleanup() {
  for pid in $holder $server; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/tools" "$work/build/web"
cp "$source_dir/tools/web.sh" "$source_dir/tools/web_serve.py" "$work/tools/"
echo '<p>served</p>' >"$work/build/web/index.html"
printf '\0asm\1\0\0\0' >"$work/build/web/fendrak.wasm"
failed=0
fail() {
  echo "web_serve: $*"
  failed=1
}

# A listening socket on a port the system chooses, held until the end; its port on stdout.
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen()
print(s.getsockname()[1], flush=True)
time.sleep(60)' >"$work/held" &
holder=$!
for _ in $(seq 100); do
  [ -s "$work/held" ] && break
  sleep 0.05
done
port=$(cat "$work/held")
[ -n "$port" ] || { echo "web_serve: could not hold a port"; exit 1; }

# One line on stderr, nothing on stdout, status 1, naming the port and the way to another.
status=0
timeout 10 "$work/tools/web.sh" serve "$port" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "a port in use gave status $status, not 1"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "a port in use gave not one line but: $(cat "$work/err")"
grep -q "port $port is in use" "$work/err" || fail "the message names not the port $port: $(cat "$work/err")"
grep -q "tools/web.sh serve PORT" "$work/err" || fail "the message says not how to choose another port"
[ ! -s "$work/out" ] || fail "a port in use printed on stdout: $(cat "$work/out")"

for word in http 0 70000 -1; do
  status=0
  timeout 10 "$work/tools/web.sh" serve "$word" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq 2 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "'$word' is not a port" "$work/err" ||
    fail "serve '$word' gave status $status and: $(cat "$work/err")"
done

# A free port: the port the holder had, once it has let go of it.
kill "$holder"
wait "$holder" 2>/dev/null
holder=
"$work/tools/web.sh" serve "$port" >"$work/out" 2>"$work/err" &
server=$!
page=
for _ in $(seq 100); do
  page=$(python3 -c '
import sys, urllib.request
print(urllib.request.urlopen("http://127.0.0.1:" + sys.argv[1] + "/").read().decode(), end="")' \
    "$port" 2>/dev/null) && break
  sleep 0.05
done
[ "$page" = "<p>served</p>" ] || fail "a free port did not serve the folder: '$page' $(cat "$work/err")"
# The WebAssembly as application/wasm, as a browser needs it to compile while it downloads.
wasm_type=$(python3 -c '
import sys, urllib.request
print(urllib.request.urlopen("http://127.0.0.1:" + sys.argv[1] + "/fendrak.wasm").headers["Content-Type"])' \
  "$port" 2>&1)
[ "$wasm_type" = application/wasm ] || fail "fendrak.wasm came as '$wasm_type', not application/wasm"
grep -q "serving build/web/ at http://127.0.0.1:$port/" "$work/out" ||
  fail "serving said not where: $(cat "$work/out")"

[ "$failed" -eq 0 ] && echo "web_serve: a port in use, a bad port and a free port all as they should be"
exit "$failed"
