#!/bin/sh
# A bundle that draws, written by DataBuilder from the small content of LookBundle (a lit box, a
# quad and a procedural sky, on the content's own shaders), played by TevraPlayer through OpenGL
# ES on llvmpipe for two frames at 160 x 120: frame 2 must match the golden PNG (every channel
# within the tolerance). A mismatch writes the frame and a difference picture into the working
# folder (beside the test's log).
#
#   CheckLookBundle.sh <DataBuilder> <TevraPlayer> <LookBundle folder> <shaders folder> <golden PNG> <compare script>
set -u
databuilder=$1 player=$2 look=$3 shaders=$4 golden=$5 compare=$6
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp -r "$look" "$work/content" && cp -r "$shaders" "$work/content/Shaders" || exit 1
"$databuilder" bundle --content "$work/content" "$work/bundle" >"$work/databuilder.out" 2>&1 ||
  { cat "$work/databuilder.out"; echo "FAILED: DataBuilder could not write the bundle"; exit 1; }
"$player" --shell-bundle "$work/bundle" --shell-home "$work/home" --shell-skip-intro --shell-frames 2 --shell-screen 160x120@1 \
  --shell-graphics opengles --shell-png "$work/out" --shell-png-frames 2 >"$work/player.out" 2>&1
status=$?
if [ "$status" -ne 0 ] || grep -q 'OpenGL ES is not available' "$work/player.out"; then
  tail -20 "$work/player.out"
  echo "FAILED: the player exited with $status or drew through the null device"
  exit 1
fi
grep -q '^First scene "level0" loaded: Assets/Scenes/Look.tevrascene, 4 root game objects: Box, Panel, Sun, Camera$' \
  "$work/player.out" || { tail -20 "$work/player.out"; echo "FAILED: the look scene did not load first"; exit 1; }
[ -f "$work/out/frame-000002.png" ] || { echo "FAILED: no frame 2"; exit 1; }
python3 "$compare" "$golden" "$work/out/frame-000002.png" 2 "$PWD" BoxQuadSky
