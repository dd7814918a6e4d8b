#!/usr/bin/env bash
# Checks that every C++ source is formatted as .clang-format says (nothing is changed).
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if clang-format --dry-run -Werror "${files[@]}"; then
  echo "format: ${#files[@]} files formatted as .clang-format says"
else
  echo "format: the files above need clang-format -i" >&2
  exit 1
fi
