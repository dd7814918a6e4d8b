#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs, when missing.
# Uses sudo when not run as root. Other systems: see the README for what to install.
#
#   tools/deps.sh build     compiler, CMake, Ninja, Python 3, GoogleTest, Google Benchmark, SDL2,
#                           libpng, giflib, zlib, Xlib and Xext, FFmpeg's codec, container,
#                           utility and resampling libraries
#   tools/deps.sh package   compiler, CMake, Ninja, Python 3, SDL2, libpng, giflib, zlib (no test
#                           libraries), what cpack
#                           needs for a Debian package, and what tools/package.sh --check runs
#   tools/deps.sh test      build and package, plus Xvfb, xdotool, X11 tools, ImageMagick, ffmpeg,
#                           the screen-saver daemon for the savers' check,
#                           clang-format, tmux, clang with its sanitizer and libFuzzer runtimes
#                           for fuzz/, and the web set with chromium, its driver and Selenium
#   tools/deps.sh web       CMake, Ninja, emscripten and the parser its optimiser needs, binaryen
#                           (wasm-dis for the list of functions asyncify instruments), Python,
#                           ImageMagick for the list's small pictures
set -euo pipefail

# Python 3 runs tools/info_text, which makes the programs' texts while the build configures; Xlib
# and its shared-memory images (libxext) are for the screen savers; FFmpeg's libraries and x264 for
# videos.
core=(cmake ninja-build g++ pkgconf python3 libsdl2-dev libpng-dev libgif-dev zlib1g-dev libx11-dev
  libxext-dev libavcodec-dev libavformat-dev libavutil-dev libswresample-dev libx264-dev)
# dpkg-shlibdeps (dpkg-dev) and file find the package's dependencies; the check validates the
# installed files and runs the installed programs in a private X server; lintian judges the
# package.
package=(dpkg-dev file desktop-file-utils appstream man-db lintian xvfb xdotool x11-utils)
web=(cmake ninja-build emscripten binaryen node-acorn python3 imagemagick)
case ${1:-build} in
  build) packages=("${core[@]}" libgtest-dev libbenchmark-dev libx11-dev libxdamage-dev libxtst-dev) ;;
  package) packages=("${core[@]}" "${package[@]}") ;;
  test)
    packages=("${core[@]}" libgtest-dev libbenchmark-dev libx11-dev libxdamage-dev libxtst-dev
      "${package[@]}" imagemagick xscreensaver ffmpeg
      clang-format clang libclang-rt-dev tmux "${web[@]}" chromium chromium-driver python3-selenium)
    ;;
  web) packages=("${web[@]}") ;;
  *) echo "deps: unknown set '$1' (build, package, test, web)" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
  echo "deps: missing ${missing[*]}; install them with your system's package manager" >&2
  exit 1
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  "${missing[@]}"
