#!/usr/bin/env bash
# Installs what the build needs, builds the release configuration, writes the sample bundle with
# DataBuilder and runs TevraPlayer on it. Extra arguments go to TevraPlayer; without any, the
# player plays one whole bot-versus-bot match (the BotMatch scene) on the virtual clock, with log
# lines free of script stack traces: the bots' purchases, placements and research as they happen,
# each side's store and units and the deposits' mined amounts every 30 s of game time, and at the
# end one result line ("Match over: Blue won after 279.4 s of game time; losses: ...") and status
# 0. A match that no side has won within the match report's 600 s of game time ends the run with
# status 1 and a line saying so; should the player still be running after 40000 frames, the run
# stops there and fails with a message too. The match is drawn through the OpenGL ES back end on
# Mesa (headless EGL, 1136 x 640 pixels) and one frame every 5 s of game time is written as PNG to
# build/frames (frame-000150.png, ...; the game runs at 30 frames a second on the virtual clock);
# the last line says where they are. Where EGL cannot start, the player says so in one line and
# plays on with the null device, which draws nothing and writes no frame.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

builddir="build/release"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEVRA_TESTS=OFF -DTEVRA_BENCHMARKS=OFF >/dev/null
cmake --build "$builddir" -j "$(nproc)" --target TevraPlayer DataBuilder

bundle="build/bundle"
rm -rf "$bundle"
echo "== Writing the sample bundle to $bundle"
"$builddir/DataBuilder/DataBuilder" bundle "$bundle"
if [ -d Content ]; then
  cp -r Content/. "$bundle/Data/"
fi

if [ $# -gt 0 ]; then
  echo "== Running TevraPlayer on the sample bundle $bundle: $*"
  exec "$builddir/Classes/TevraPlayer" --shell-bundle "$bundle" "$@"
fi

frames=40000
# A home folder of the run's own, made anew: the bot directors remember the strategies of the last
# matches in the stored preferences and avoid them, so a run on the user's home would play a
# different match each time; this way one seed gives one match.
home="$PWD/build/run-home"
rm -rf "$home"
mkdir -p "$home"
frameDir="$PWD/build/frames"
rm -rf "$frameDir"
framesPerShot=150 # 5 s of game time at the game's 30 frames a second
set -- --shell-scene BotMatch --shell-home "$home" --shell-virtual-clock --shell-frames "$frames" \
  --shell-graphics opengles --shell-screen 568x320@2 --shell-png "$frameDir" \
  --shell-png-frames "$framesPerShot/$framesPerShot" -stackTraceLogType None
echo "== Running TevraPlayer on the sample bundle $bundle: $*"
echo "== One whole bot match on the virtual clock, until one side has no structure left; the last lines are the result, the shutdown and where the frames are"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
"$builddir/Classes/TevraPlayer" --shell-bundle "$bundle" "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
if [ "$status" -eq 0 ] && ! grep -q 'Match over: ' "$log"; then
  echo "== The match had not ended when the run stopped after $frames frames: no result"
  exit 1
fi
written=$(find "$frameDir" -name 'frame-*.png' 2>/dev/null | wc -l)
if [ "$written" -gt 0 ]; then
  echo "== $written frames of the match (one every 5 s of game time) are in $frameDir"
else
  echo "== No frames were written (the null device draws nothing)"
fi
exit "$status"
