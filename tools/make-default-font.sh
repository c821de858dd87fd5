#!/usr/bin/env bash
# Rebuilds assets/defaultfont/default.fnt and default.png from DejaVu Sans.
# The output is the same on every run; commit it when it changed.
set -euo pipefail
cd "$(dirname "$0")/.."

mkdir -p build
g++ -std=c++20 -O2 -Wall -Wextra tools/make_default_font.cpp -o build/make_default_font \
    $(pkg-config --cflags --libs freetype2) -isystem /usr/include/stb
build/make_default_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf assets/defaultfont
