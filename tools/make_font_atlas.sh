#!/usr/bin/env bash
# Writes the interface font's atlas (Content/Textures/interface-font.png, 16 x 16 cells of 32
# pixels from the space on) from DejaVu Sans Bold, the font Debian ships in fonts-dejavu-core.
# Run it again after changing the font or the cell size:
#     bash tools/make_font_atlas.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
font=${FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}
[ -f "$font" ] || { echo "make_font_atlas: no font at $font (install fonts-dejavu-core)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/font_atlas" "$root/tools/font_atlas.c" $(pkg-config --cflags --libs freetype2 libpng)
"$work/font_atlas" "$font" 32 "$root/Content/Textures/interface-font.png"
echo "make_font_atlas: wrote Content/Textures/interface-font.png"
