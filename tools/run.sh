#!/usr/bin/env bash
# Builds one program (release build) and starts it, with any further arguments passed on, in the
# caller's working directory (where its screenshots and recordings go by default).
#
#   tools/run.sh [program] [OPTION]...     (default saverpick; the programs are listed in
#                                           build/release/programs.txt once configured)
#   tools/run.sh saverpick --window 1280x960
#   tools/run.sh saverpick --headless --keys '4{Enter}' --gif comets.gif
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=saverpick
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  program=$1
  shift
fi
"$root/tools/deps.sh" build
# The presets are found in the checkout; the subshells leave the caller's directory as it is.
(cd "$root" && cmake --preset release >/dev/null)
list=$root/build/release/programs.txt
if ! grep -qxF -- "$program" "$list"; then
  echo "run: unknown program '$program' ($(paste -sd, "$list" | sed 's/,/, /g'))" >&2
  exit 2
fi
(cd "$root" && cmake --build --preset release --target "$program" >&2)
exe=$(find "$root/build/release" -type f -perm -u+x -name "$program" -not -path '*/CMakeFiles/*' |
  head -n1)
exec "$exe" "$@"
