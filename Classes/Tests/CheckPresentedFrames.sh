#!/bin/sh
# Runs RunPlayerOnBundle.sh with --shell-png into a fresh folder and checks the PNG files the
# player wrote: exactly the frames named, each of the pixel size given.
#
#   CheckPresentedFrames.sh <width> <height> <frame>,<frame>... <RunPlayerOnBundle.sh> <its arguments>...
set -u
width=$1 height=$2 frames=$3 runner=$4
shift 4
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
sh "$runner" "$@" --shell-png "$dir/frames"
rc=$?
# The PNG header's first chunk holds the width and the height, big-endian, from byte 16.
be32() { printf ' %d %d %d %d' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)); }
wanted="$(be32 "$width")$(be32 "$height")"
failed=0
count=0
for frame in $(echo "$frames" | tr ',' ' '); do
  file=$(printf '%s/frames/frame-%06d.png' "$dir" "$frame")
  count=$((count + 1))
  if [ ! -f "$file" ]; then
    echo "FAILED: no file for frame $frame"
    failed=1
    continue
  fi
  size=$(od -An -tu1 -j16 -N8 "$file" | tr -s ' \n' '  ' | sed 's/ *$//')
  if [ "$size" != "$wanted" ]; then
    echo "FAILED: frame $frame has the header size bytes$size, not$wanted ($width x $height)"
    failed=1
  fi
done
files=$(ls -A "$dir/frames" 2>/dev/null | wc -l)
if [ "$files" -ne "$count" ]; then
  echo "FAILED: $files files written, not $count"
  failed=1
fi
[ $rc -eq 0 ] && [ $failed -eq 0 ]
