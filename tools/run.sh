#!/usr/bin/env bash
# Builds one program (release build) and starts it, with any further arguments passed on, in the
# caller's working directory (where its screenshots go by default).
#
#   tools/run.sh [saverpick|promo|promofest|wirebox|colorpick] [OPTION]...     (default saverpick)
#   tools/run.sh saverpick --window 1280x960
#   tools/run.sh saverpick --headless --keys '4{Enter}' --gif comets.gif
set -euo pipefail
caller=$(pwd)
cd "$(dirname "$0")/.."
program=saverpick
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  program=$1
  shift
fi
case $program in
  saverpick | promo | promofest | wirebox | colorpick) ;;
  *) echo "run: unknown program '$program' (saverpick, promo, promofest, wirebox, colorpick)" >&2; exit 2 ;;
esac
tools/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release --target "$program" >&2
exe=$(realpath "$(find build/release -type f -perm -u+x -name "$program" -not -path '*/CMakeFiles/*' | head -n1)")
cd "$caller"
exec "$exe" "$@"
