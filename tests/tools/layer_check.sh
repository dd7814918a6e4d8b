#!/usr/bin/env bash
# cmake/check_includes.cmake, the rule behind every target's include check, on one-line fixtures:
# each case is a file's line, the target's allowed prefixes and folder, and whether the check
# passes. The cases that matter are the internals: a detail/ folder is open to its own layer and
# to a target that names it, never through a plain layer prefix or to a test's any-layer rule.
#
#   tests/tools/layer_check.sh SOURCE_DIR
set -uo pipefail
check=$1/cmake/check_includes.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# expect pass|fail LINE ALLOWED OWNER [SDL]
expect() {
  local want=$1 line=$2 allowed=$3 owner=$4 sdl=${5:-OFF}
  printf '%s\n' "$line" >"$work/file.cpp"
  rm -f "$work/stamp"
  if cmake "-DFILES=$work/file.cpp" "-DALLOWED=$allowed" "-DOWNER=$owner" "-DSDL=$sdl" \
    "-DSTAMP=$work/stamp" -P "$check" >"$work/out" 2>&1; then
    got=pass
  else
    got=fail
  fi
  if [ "$got" != "$want" ] || { [ "$got" = pass ] && [ ! -f "$work/stamp" ]; }; then
    echo "layer_check: expected $want, got $got: '$line' (allowed $allowed, folder $owner)"
    cat "$work/out"
    failed=1
  fi
}

expect pass '#include "console/host.h"' 'pc/|console/|hosts/common/|hosts/headless/' hosts/headless/
expect fail '#include "hosts/sdl/window.h"' 'pc/|console/|hosts/common/|hosts/headless/' hosts/headless/
expect fail '#include "console/detail/machine.h"' 'pc/|console/|hosts/common/|hosts/headless/' hosts/headless/
expect pass '#include "console/detail/machine.h"' 'pc/|console/' console/
expect pass '#include "console/detail/machine.h"' 'pc/|console/|console/detail/|testing/' testing/
expect fail '#include "console/detail/machine.h"' '*' promo/
expect pass '#include "console/detail/machine.h"' '*' console/
expect pass '#include "hosts/headless/headless_host.h"' '*' promo/
expect fail '#include "console/text_output.h"' 'console/console.h|promo/' promo/
expect pass '#include "beside.h"' 'pc/' pc/
expect fail '#include <SDL.h>' '*' hosts/headless/
expect pass '#include <SDL.h>' '*' hosts/sdl/ ON
expect fail '  const char32_t c = pc::detail::decode_utf8(key, i);' '*' hosts/web/
expect pass 'template <detail::Utf8Literal L>' 'pc/' pc/
exit $failed
