#!/usr/bin/env bash
# Builds the game and starts it full-screen from its own folder, where its assets are.
# CELLARNIX_BUILD_DIR names a build tree that is already configured (the tests run the build
# they belong to); without it the release configuration is used.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CELLARNIX_BUILD_DIR:-}
if [ -z "$build" ]; then
  tools/install-deps.sh
  cmake --preset release >/dev/null
  build=build/release
fi
cmake --build "$build" --target cellarnix
exec "$build/cellarnix" "$@"
