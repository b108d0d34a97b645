#!/bin/sh
# DataBuilder navmesh writes a navigation data asset from a description; inspect reads it through
# the engine and loads it into a navigation mesh: tiles of a big-endian file converted, linked
# across borders, each with its polygons' area, the off-mesh link over the gap connected at both
# ends, the one into the air at one.
set -e
builder="$1"
description="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$builder" navmesh "$description" "$dir/islands.navdata"
"$builder" inspect "$dir/islands.navdata" > "$dir/out"
cat "$dir/out"
grep -q '^navigation data: 4 tiles (4 in the other byte order), 2 off-mesh links$' "$dir/out"
grep -q '^  tile (0, 0): 16 polygons, 25 vertices, 48 inner links, 4 border links, 1 off-mesh links, area 0$' "$dir/out"
grep -q '^  tile (1, 0): 14 polygons, 25 vertices, 32 inner links, 8 border links, 1 off-mesh links, area 0$' "$dir/out"
grep -q '^  tile (1, 1): 16 polygons, 25 vertices, 48 inner links, 4 border links, 0 off-mesh links, area 0$' "$dir/out"
grep -q '^  tile (3, 0): 16 polygons, 25 vertices, 48 inner links, 0 border links, 1 off-mesh links, area 2$' "$dir/out"
grep -q '^  off-mesh link 0: (7.5, 0, 1.5) to (12.5, 0, 1.5), 2 of 2 ends connected$' "$dir/out"
grep -q '^  off-mesh link 1: .* 1 of 2 ends connected$' "$dir/out"
# A cut file is refused with a reason.
size=$(wc -c < "$dir/islands.navdata")
head -c $((size - 100)) "$dir/islands.navdata" > "$dir/cut.navdata"
if "$builder" inspect "$dir/cut.navdata" 2> "$dir/err"; then exit 1; fi
grep -q "refused" "$dir/err"
# A description with a mistake names its line.
printf 'grid 1 4\ntile 0 0 bogus\n' > "$dir/bad.txt"
if "$builder" navmesh "$dir/bad.txt" "$dir/bad.navdata" 2> "$dir/err"; then exit 1; fi
grep -q "line 2: tile option 'bogus'" "$dir/err"
