#!/usr/bin/env bash
# Builds and runs every test: the release build's tests (unit tests, program tests on the headless
# host, the end-to-end checks of the real executables under Xvfb and in tmux, the installed files
# and the README's pictures), the web edition's checks in headless chromium, the same tests in the
# sanitizer build (address and undefined behaviour), each fuzz target for 30 seconds, the format
# check, and the Debian package: built without tests, installed, run and removed again
# (tools/package.sh --check). Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test
jobs=$(nproc)

summary=()
run_preset() {
  local preset=$1
  shift
  echo "=== $preset build"
  # (errexit does not act inside a function called with ||, so failures return by hand)
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset" -j "$jobs"; then
    summary+=("$preset: the build failed")
    return 1
  fi
  echo "=== $preset tests"
  local log
  log=$(mktemp)
  local status=0
  ctest --preset "$preset" -j "$jobs" "$@" 2>&1 | tee "$log" || status=$?
  summary+=("$preset: $(grep -E 'tests passed|No tests were found' "$log" | tail -n1)")
  rm -f "$log"
  return "$status"
}

# The web edition and its checks in headless chromium (they take the release build's
# web_reference for the headless host's pictures).
run_web() {
  echo "=== web build"
  if ! tools/web.sh build; then
    summary+=("web: the build failed")
    return 1
  fi
  echo "=== web tests"
  local log status=0
  log=$(mktemp)
  tests/web/run_web_tests.sh build/web build/release/tests/web/web_reference 2>&1 | tee "$log" ||
    status=$?
  summary+=("$(grep -E '^web: [0-9]+ passed' "$log" | tail -n1 || echo 'web: the tests did not run')")
  rm -f "$log"
  return "$status"
}

status=0
run_preset release || status=1
run_web || status=1
run_preset asan || status=1
echo "=== fuzz"
if tools/fuzz.sh 30; then
  summary+=("fuzz: every target ran 30 s without a fault")
else
  summary+=("fuzz: a target FAILED (see above)")
  status=1
fi
echo "=== format"
tools/check_format.sh || status=1
echo "=== package"
if tools/package.sh --check; then
  summary+=("package: built, installed, run and removed")
else
  summary+=("package: the check FAILED")
  status=1
fi

echo "=== summary"
printf '%s\n' "${summary[@]}"
[ "$status" -eq 0 ] && echo "all checks passed" || echo "some checks FAILED"
exit "$status"
