#!/usr/bin/env bash
# Makes the README's pictures in docs/ from the programs' own headless runs: every "picture" of
# the programs' .info files (keys, virtual seconds, a fixed start time), shown in the shape of a
# 4:3 monitor. The runs are on virtual time, so the same sources give the same pictures.
#
#   tools/pictures.sh                        remakes docs/*.png (release build)
#   tools/pictures.sh --check [--build DIR]  makes them anew and compares them, pixel by pixel, with
#                                            docs/; also that docs/ holds no other pictures and the
#                                            README shows every one
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=false
build=
while [ $# -gt 0 ]; do
  case $1 in
    --check) check=true ;;
    --build) build=$2; shift ;;
    *) echo "pictures: unknown argument '$1' (--check, --build DIR)" >&2; exit 2 ;;
  esac
  shift
done

if [ -n "$build" ]; then
  build=$(cd "$build" && pwd)
else
  "$root/tools/deps.sh" build
  (cd "$root" && cmake --preset release >/dev/null)
  build=$root/build/release
  cmake --build "$build" --target fendrak_picture $(sed 's/$/_pictures/' "$build/programs.txt") >/dev/null
fi
script=$build/make_pictures.sh
picture_tool=$build/tools/picture/fendrak_picture
if [ ! -f "$script" ] || [ ! -x "$picture_tool" ]; then
  echo "pictures: $build has no make_pictures.sh or fendrak_picture; build it first" >&2
  exit 1
fi

docs=$root/docs
if ! $check; then
  mkdir -p "$docs"
  rm -f "$docs"/*.png
  bash "$script" "$docs"
  echo "pictures: $(ls "$docs"/*.png | wc -l) pictures in docs/"
  exit 0
fi

fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
bash "$script" "$fresh"
failed=0
for picture in "$fresh"/*.png; do
  name=$(basename "$picture")
  if [ ! -f "$docs/$name" ]; then
    echo "pictures: docs/$name is missing (tools/pictures.sh makes it)"
    failed=1
  elif ! "$picture_tool" same "$picture" "$docs/$name"; then
    echo "pictures: docs/$name is not what the program shows now (tools/pictures.sh remakes it)"
    failed=1
  fi
  if ! grep -q "docs/$name" "$root/README.md"; then
    echo "pictures: the README does not show docs/$name"
    failed=1
  fi
done
for picture in "$docs"/*.png; do
  [ -e "$picture" ] || continue
  if [ ! -f "$fresh/$(basename "$picture")" ]; then
    echo "pictures: docs/$(basename "$picture") is no program's picture any more"
    failed=1
  fi
done
count=$(ls "$fresh"/*.png | wc -l)
if [ "$failed" -eq 0 ]; then
  echo "pictures: all $count pictures in docs/ are what the programs show"
fi
exit "$failed"
