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
  # The server picks a free display number itself (-displayfd), so runs that
  # start at the same time never share or fight over one. Without -noreset the
  # server resets whenever its last client leaves, and the next test's
  # connection races that reset.
  display_file=$(mktemp)
  Xvfb -displayfd 3 -noreset -maxclients 512 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null; rm -f "$display_file"' EXIT
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  [ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$display_file")"
fi
ctest --preset asan "$@"
