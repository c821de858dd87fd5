#!/usr/bin/env bash
# Rebuilds the coverage fonts under tests/data/fonts/ from the packaged DejaVu faces
# (fonts-dejavu-core). The output is the same on every run with the same FreeType and faces.
set -euo pipefail
cd "$(dirname "$0")/.."

mkdir -p build tests/data/fonts
g++ -std=c++20 -O2 -Wall -Wextra tools/make_default_font.cpp -o build/make_default_font \
    $(pkg-config --cflags --libs freetype2) -isystem /usr/include/stb
faces=/usr/share/fonts/truetype/dejavu
out=tests/data/fonts
# One page, with kerning: printable ASCII and e acute.
build/make_default_font --coverage $faces/DejaVuSans.ttf $out sans20 20 256 128 32-126,233
# Printable ASCII on pages small enough that the glyphs spill over three of them.
build/make_default_font --coverage $faces/DejaVuSerif.ttf $out serif24 24 96 96 32-126
