#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs, when missing.
# Uses sudo when not run as root. Other systems: see the README for what to install.
#
#   tools/deps.sh build     compiler, CMake, Ninja, GoogleTest, Google Benchmark, SDL2, libpng
#   tools/deps.sh test      the above plus Xvfb, xdotool, X11 tools, ImageMagick, clang-format
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev libsdl2-dev libpng-dev libx11-dev
  libxdamage-dev libxtst-dev)
if [ "${1:-build}" = "test" ]; then
  packages+=(xvfb xdotool x11-utils imagemagick clang-format)
fi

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
