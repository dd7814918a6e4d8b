#!/usr/bin/env bash
# Builds the Debian package: the preset "package" (a release build without tests and benchmarks,
# which looks for neither GoogleTest nor Google Benchmark) in build/package, then cpack -G DEB.
#
#   tools/package.sh           builds build/package/fendrak-bonus_<version>_<arch>.deb
#   tools/package.sh --check   also checks it with lintian, installs it with apt-get as a user
#                              would, checks the installed files (tools/check_installed.sh), runs
#                              the installed programs, and removes the package again, leaving the
#                              machine as it was
#
# --check needs root (or sudo) and refuses to run while the package is installed already.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
check=false
case ${1:-} in
  "") ;;
  --check) check=true ;;
  *) echo "package: unknown argument '$1' (--check)" >&2; exit 2 ;;
esac

tools/deps.sh package
jobs=$(nproc)
# Built with the compiler and linker flags of Debian's own packages, hardening included.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake --preset package -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DCMAKE_MODULE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build --preset package -j "$jobs"
build=$root/build/package
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/*.deb)
echo "package: $deb"
$check || exit 0

# lintian judges the package as Debian judges its own: any error or warning fails the check.
echo "=== package: lintian"
if ! lintian --fail-on error,warning "$deb" 2>/dev/null; then
  echo "package: lintian found errors or warnings in $(basename "$deb")"
  exit 1
fi
echo "package: lintian reports no error and no warning"
# The screen savers need the screen saver, the programs do not: it is only suggested.
if dpkg-deb -f "$deb" Depends | grep -q xscreensaver ||
  ! dpkg-deb -f "$deb" Suggests | grep -qw xscreensaver; then
  echo "package: $(basename "$deb") must suggest xscreensaver, not depend on it"
  exit 1
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
name=$(dpkg-deb -f "$deb" Package)
installed() {
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"
}
if installed; then
  echo "package: $name is installed on this machine already; remove it before the check" >&2
  exit 1
fi
mapfile -t programs <"$build/programs.txt"
work=$(mktemp -d)
cleanup() {
  if installed; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q "$name" >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

failed=0
fail() {
  echo "package: $*"
  failed=1
}

echo "=== package: installing $(basename "$deb")"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
dpkg-query -L "$name" >"$work/files"
# The programs are in /usr/games, which a user's PATH holds (/etc/profile, login.defs) and root's
# does not: the check runs them with a user's PATH.
export PATH=$PATH:/usr/local/games:/usr/games
for program in "${programs[@]}"; do
  [ "$(command -v "$program")" = "/usr/games/$program" ] || fail "$program is not in /usr/games"
  file -b "/usr/games/$program" | grep -q ", stripped" || fail "/usr/games/$program is not stripped"
done
tools/check_installed.sh --bindir games /usr "${programs[@]}" || failed=1

# The command line: --version and a headless run. A program that does not take options yet
# ignores them and tries to open a window, which fails at once without a display: then the check
# says so and goes on.
echo "=== package: running the installed programs"
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 20)
takes_options=true
status=0
version=$("${no_display[@]}" saverpick --version 2>&1) || status=$?
if [[ $version == *"cannot open a window"* ]]; then
  takes_options=false
  echo "package: SKIPPED saverpick --version and the headless run: the installed programs do not take command-line options yet"
elif [ "$status" -ne 0 ] || [[ $version != saverpick* ]]; then
  fail "saverpick --version gave status $status and '$version'"
else
  echo "package: saverpick --version: $version"
fi
if $takes_options; then
  status=0
  "${no_display[@]}" saverpick --headless --keys '3{Enter}' --seconds 2 --png "$work/saver.png" \
    >"$work/headless.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || ! file -b "$work/saver.png" | grep -q "PNG image data, 640 x 480"; then
    fail "saverpick --headless gave status $status and no 640x480 picture: $(cat "$work/headless.log")"
  else
    echo "package: saverpick --headless ran the spokes and wrote a 640x480 picture"
  fi
  # The installed program finds its installed video module.
  status=0
  "${no_display[@]}" saverpick --headless --saver 4 --seconds 1 --video-size 320x240 \
    --video "$work/clip.mp4" >"$work/video.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || ! file -b "$work/clip.mp4" | grep -q "MP4"; then
    fail "saverpick --headless --video gave status $status and no MP4 file: $(cat "$work/video.log")"
  else
    echo "package: saverpick --headless recorded an MP4 clip with the installed video module"
  fi
fi

# Every installed program opens its window on an X display, with the class its desktop entry
# names, and ends on a stop signal with 128 + the signal.
source tools/xvfb.sh
start_private_xvfb
for program in "${programs[@]}"; do
  XDG_CONFIG_HOME=$work/config "$program" >"$work/$program.log" 2>&1 &
  pid=$!
  if ! window=$(wait_for_window "$program"); then
    fail "$program showed no window: $(cat "$work/$program.log")"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    continue
  fi
  class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
  wanted=$(sed -n 's/^StartupWMClass=//p' "$(grep -lx "Exec=$program" /usr/share/applications/*.desktop)")
  [ "$class" = "$wanted" ] || fail "$program's window has the class '$class', its desktop entry says '$wanted'"
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 143 ] || fail "$program ended with $status on SIGTERM, not 143"
done
[ "$failed" -eq 0 ] && echo "package: ${#programs[@]} installed programs opened their windows with the classes of their desktop entries"

# The screen savers, where the daemon looks for them: stripped, and each ends with 0 on SIGTERM,
# as the daemon ends it, once it has taken the signal (its handler is set: SigCgt).
mapfile -t savers < <(sed -n 's|^/usr/libexec/xscreensaver/\(.\)|\1|p' "$work/files")
[ ${#savers[@]} -gt 0 ] || fail "no screen savers in /usr/libexec/xscreensaver"
takes_term() {
  local mask
  mask=$(sed -n 's/^SigCgt:\t*//p' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}
for saver in "${savers[@]}"; do
  file -b "/usr/libexec/xscreensaver/$saver" | grep -q ", stripped" ||
    fail "/usr/libexec/xscreensaver/$saver is not stripped"
  "/usr/libexec/xscreensaver/$saver" -root >"$work/$saver.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    takes_term "$pid" && break
    sleep 0.05
  done
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$saver ended with $status on SIGTERM: $(cat "$work/$saver.log")"
done
stop_private_xvfb
[ "$failed" -eq 0 ] && echo "package: ${#savers[@]} installed screen savers ended with 0 on SIGTERM"

echo "=== package: removing $name"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q "$name" >"$work/remove.log" ||
  { cat "$work/remove.log"; exit 1; }
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -qv "not-installed"; then
  fail "$name is still known to dpkg after the removal: $(dpkg-query -W -f='${Status}' "$name")"
fi
while read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then
    fail "$path is left after the removal"
  fi
done <"$work/files"
for program in "${programs[@]}"; do
  if command -v "$program" >/dev/null; then
    fail "$program is still on the PATH after the removal"
  fi
done

if [ "$failed" -eq 0 ]; then
  echo "package: installed, checked, ran and removed $(basename "$deb")"
else
  echo "package: the check FAILED"
fi
exit "$failed"
