#!/usr/bin/env bash
# Runs the web page's checks in headless chromium: tests/web/test_page.py against the web edition
# (tools/web.sh build) with the headless host's pictures from the release build's web_reference,
# and its scaled_reference beside it for the canvas the module scales.
#
#   tests/web/run_web_tests.sh [site folder] [web_reference] [unittest arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
site=${1:-$here/build/web}
reference=${2:-$here/build/release/tests/web/web_reference}
shift $(($# < 2 ? $# : 2))
[ -f "$site/index.html" ] && [ -f "$site/probe/index.html" ] ||
  { echo "web tests: no edition in $site (tools/web.sh build makes it)" >&2; exit 1; }
[ -x "$reference" ] || { echo "web tests: no $reference (the release build makes it)" >&2; exit 1; }
[ -x "$(dirname "$reference")/scaled_reference" ] ||
  { echo "web tests: no scaled_reference beside $reference (the release build makes it)" >&2; exit 1; }
# Debian's Selenium is for Debian's Python.
exec /usr/bin/python3 "$here/tests/web/test_page.py" --site "$site" --reference "$reference" "$@"
