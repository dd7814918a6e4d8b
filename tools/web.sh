#!/usr/bin/env bash
# Builds the web edition (the page and one WebAssembly module with all five programs) into
# build/web/ and serves it at http://127.0.0.1:8080/ until Ctrl+C. Installs what is missing first.
#
#   tools/web.sh            build and serve
#   tools/web.sh build      build only
#   tools/web.sh serve [port]   serve what was built (default port 8080); a port in use is
#                               named in one line that says how to choose another
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-all}
case $mode in
  all | build | serve) ;;
  *) echo "web: unknown command '$mode' (build, serve)" >&2; exit 2 ;;
esac

if [ "$mode" != serve ]; then
  tools/deps.sh web
  # emscripten's JavaScript optimiser finds the acorn parser only through NODE_PATH here.
  export NODE_PATH=/usr/share/nodejs
  # Release: optimised for speed, which here also gives the smaller module (inlined code needs
  # less of asyncify's unwinding code); the link step still optimises for size.
  if [ ! -f build/web/build.ninja ]; then
    emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release -DFENDRAK_WEB=ON \
      -DFENDRAK_SDL=OFF -DFENDRAK_TESTS=OFF -DFENDRAK_BENCHMARKS=OFF -DFENDRAK_WERROR=ON >/dev/null
  fi
  cmake --build build/web -j "$(nproc)"
  # What a browser fetches from a server (fendrak.wasm.js is only for a page opened from disk).
  size=$(cat build/web/index.html build/web/{page,screen,touch}.js build/web/page.css \
    build/web/fendrak.js build/web/fendrak.wasm build/web/pictures/*.png | wc -c)
  echo "web: build/web/ holds the edition, $size bytes from a server (index.html, page.js," \
    "screen.js, touch.js, page.css, fendrak.js, fendrak.wasm, pictures/; and fendrak.wasm.js" \
    "for a page opened from disk)"
fi
if [ "$mode" != build ]; then
  port=${2:-8080}
  if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "web: '$port' is not a port (1 to 65535): tools/web.sh serve PORT" >&2
    exit 2
  fi
  [ -f build/web/index.html ] || { echo "web: nothing built yet; run tools/web.sh build" >&2; exit 1; }
  exec python3 tools/web_serve.py build/web "$((10#$port))"
fi
