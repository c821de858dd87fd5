#!/usr/bin/env bash
# Builds the sanitizer configuration and runs the whole test suite.
# Starts a virtual X display when none is set.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh

werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake --preset asan -DCELLARNIX_WERROR=$werror >/dev/null
cmake --build --preset asan

export CELLARNIX_NO_ERROR_BOX=1
if [ -z "${DISPLAY:-}" ]; then
  source tools/xvfb.sh
  start_xvfb 1280x1024x24
  trap stop_xvfb EXIT
fi
ctest --preset asan "$@"
