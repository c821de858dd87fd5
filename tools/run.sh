#!/usr/bin/env bash
# Builds the release configuration and starts the game from its own folder.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/cellarnix "$@"
