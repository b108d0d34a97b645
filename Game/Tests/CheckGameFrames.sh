#!/bin/sh
# The game as a person sees it: fixed frames of the shipped bundle drawn by TevraPlayer through
# OpenGL ES on llvmpipe, each compared with its golden PNG (every channel within the tolerance). The
# battle: the bot match of seed 55 at 24.5 s of game time (frame 735 at the game's 30 frames a
# second), both sides' structures, their first mechs fighting with shots in flight (the tracers'
# thin fading trails) and the ground; the player's skirmish at 1 s,
# its briefing over the battle (a dark panel, the map's name and caption, and the Begin button); the
# skirmish at 20 s after a tap on Begin at 1.3 s, seen from its battle camera above under the HUD
# (its buttons, resources and supply, and the minimap: the ground, the areas and sites, the units as
# dots of their side's colour); the menu's main page at 1 s (its dark panel, title, rank card with
# insignia and rating, and labelled buttons in the interface font, the sound button with its
# loudspeaker); each at 284 x 160 pixels. A mismatch writes the frame and the difference picture
# into the working folder (beside the test's log) and fails; a player that cannot start EGL fails
# too, since it would draw nothing. After a deliberate change of the game's look, the written
# .actual.png becomes the new golden file.
#
#   CheckGameFrames.sh <DataBuilder> <TevraPlayer> <golden folder> <compare script>
set -u
databuilder=$1 player=$2 golden=$3 compare=$4
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
"$databuilder" bundle "$work/bundle" >"$work/databuilder.out" 2>&1 ||
  { cat "$work/databuilder.out"; echo "FAILED: DataBuilder could not write the bundle"; exit 1; }

failed=0
# A tap on the briefing's Begin button, at (0, -200) of the 1136 x 640 interface: (142, 130) points.
printf '40 touch began 0 142 130\n42 touch ended 0 142 130\n' >"$work/begin.events"
# frame <golden name> <scene> <frame> [player options]
frame() {
  name=$1 scene=$2 at=$3
  shift 3
  mkdir -p "$work/home-$name"
  "$player" --shell-bundle "$work/bundle" --shell-home "$work/home-$name" --shell-scene "$scene" \
    --shell-seed 55 --shell-virtual-clock --shell-frames "$at" --shell-screen 284x160@1 --shell-graphics opengles \
    --shell-png "$work/frames-$name" --shell-png-frames "$at" "$@" -stackTraceLogType None >"$work/$name.out" 2>&1
  status=$?
  if [ "$status" -ne 0 ] || grep -q 'OpenGL ES is not available' "$work/$name.out"; then
    tail -20 "$work/$name.out"
    echo "FAILED: $name: the player exited with $status or drew through the null device"
    failed=1
    return
  fi
  shot=$(ls "$work/frames-$name"/frame-*.png 2>/dev/null | head -1)
  if [ -z "$shot" ]; then
    echo "FAILED: $name: the player wrote no frame $at"
    failed=1
    return
  fi
  python3 "$compare" "$golden/$name.png" "$shot" 4 "$PWD" "$name" || { echo "FAILED: $name"; failed=1; }
}

frame BotMatch-24s BotMatch 735
frame Briefing-1s Skirmish 30
frame Skirmish-20s Skirmish 600 --shell-events "$work/begin.events"
frame Menu-1s Menu 30
exit $failed
