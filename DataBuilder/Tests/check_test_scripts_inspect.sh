#!/bin/sh
# Writes the bundle with the test scripts and inspects every serialized file of it: every
# object's data follows its tree, and the registry of objects held by reference lists each entry
# with the fields of its own class, through the reference types the scene stores.
# Usage: check_test_scripts_inspect.sh DATABUILDER
set -u
builder="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$builder" bundle --test-scripts "$work/b" > "$work/bundle.txt" 2>&1 || fail "bundle exited $?: $(cat "$work/bundle.txt")"
grep -q "not all listed" "$work/bundle.txt" && fail "the bundle lost held classes: $(grep 'not all listed' "$work/bundle.txt")"
data="$work/b/Data"
for file in globalgamemanagers globalgamemanagers.assets resources.assets level0 sharedassets0.assets level1 sharedassets1.assets \
  level2 sharedassets2.assets level3 sharedassets3.assets level4 sharedassets4.assets; do
  "$builder" inspect "$data/$file" > "$work/$file.txt" 2>&1 || fail "$file does not open"
  if grep -q "DATA DOES NOT FOLLOW ITS TREE" "$work/$file.txt"; then
    fail "$file: $(grep -m1 'DATA DOES NOT FOLLOW ITS TREE' "$work/$file.txt")"
  fi
  "$builder" inspect --json "$data/$file" > "$work/$file.json" 2>&1 || fail "$file does not open as JSON"
  if grep -q "data does not follow its tree" "$work/$file.json"; then
    fail "$file (JSON): $(grep -m1 'data does not follow its tree' "$work/$file.json")"
  fi
done

# The ReferenceKeeper (in the arena, level1) holds a Payload (twice, one entry) and a Marker: two entries of different
# classes, each with its own fields, then the end marker.
keeper=$(awk '/m_Marker \(managedReference\)/{found=1} found' "$work/level1.txt")
echo "$keeper" | grep -q '^        00000000 (ReferencedObject)$' || fail "no first entry: $keeper"
echo "$keeper" | grep -q '^            value (int) = 700$' || fail "the Payload's fields are not shown: $keeper"
echo "$keeper" | grep -q '^            label (string) = "kept"$' || fail "the Payload's label is not shown: $keeper"
echo "$keeper" | grep -q '^        00000001 (ReferencedObject)$' || fail "no second entry: $keeper"
echo "$keeper" | grep -q '^            weight (float) = 0.25$' || fail "the Marker's fields are not shown: $keeper"
echo "$keeper" | grep -q '^            colour (string) = "red"$' || fail "the Marker's colour is not shown: $keeper"
echo "$keeper" | grep -q '^            class (string) = "Terminus"$' || fail "no end marker: $keeper"
grep -q '^Reference types: 2$' "$work/level1.txt" || fail "level1 does not list the two held classes"
grep -q '"00000001"' "$work/level1.json" || fail "the JSON report does not name the second entry"
echo "ok"
