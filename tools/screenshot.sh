#!/usr/bin/env bash
# Captures docs/screenshot.png from a real run of the game: builds it, starts it full-screen on
# a virtual X display of its own, paints a small scene through the display's input, and saves
# the screen. Commit the picture when it changed.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target cellarnix
g++ -std=c++20 -O2 -Wall -Wextra -I. -isystem /usr/include/stb tools/screenshot.cpp \
    -o build/screenshot -lX11 -lXtst

source tools/xvfb.sh
# The screen is the game's window size: with no window manager to obey it, a desktop
# full-screen window keeps the size it was made with.
start_xvfb 960x640x24
game=
trap '[ -n "$game" ] && kill "$game" 2>/dev/null; stop_xvfb' EXIT

build/release/cellarnix >/dev/null &
game=$!
build/screenshot docs/screenshot.png
wait "$game"
game=
echo "docs/screenshot.png"
