#!/usr/bin/env bash
# Builds one program (release build) and starts it in a window.
#
#   tools/run.sh [saverpick|promo|promofest|wirebox|colorpick]     (default saverpick)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-saverpick}
case $program in
  saverpick | promo | promofest | wirebox | colorpick) ;;
  *) echo "run: unknown program '$program' (saverpick, promo, promofest, wirebox, colorpick)" >&2; exit 2 ;;
esac
tools/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release --target "$program"
exe=$(find build/release -type f -perm -u+x -name "$program" -not -path '*/CMakeFiles/*' | head -n1)
exec "$exe"
