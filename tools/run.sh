#!/usr/bin/env bash
# Builds one program (release build) and starts it in a window. The program runs in the caller's
# working directory, so its screenshots (Ctrl+F5) land there.
#
#   tools/run.sh [program]     (default saverpick; the programs are listed in
#                               build/release/programs.txt once configured)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-saverpick}
"$root/tools/deps.sh" build
# The presets are found in the checkout; the subshells leave the caller's directory as it is.
(cd "$root" && cmake --preset release >/dev/null)
list=$root/build/release/programs.txt
if ! grep -qxF -- "$program" "$list"; then
  echo "run: unknown program '$program' ($(paste -sd, "$list" | sed 's/,/, /g'))" >&2
  exit 2
fi
(cd "$root" && cmake --build --preset release --target "$program")
exe=$(find "$root/build/release" -type f -perm -u+x -name "$program" -not -path '*/CMakeFiles/*' |
  head -n1)
exec "$exe"
