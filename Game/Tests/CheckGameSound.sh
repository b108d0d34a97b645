#!/bin/sh
# Runs TevraPlayer on the sample bundle's menu (its first scene) with the sound written to a WAV
# file and checks that the file holds sound: the menu's music plays through its listener.
#
#   CheckGameSound.sh <bundles> <TevraPlayer> <frames>
#
# bundles: the folder WriteTestBundles.sh wrote. Passes when the player exits 0 and the WAV's
# 16-bit samples reach a peak of at least 1000 (silence is all zeros).
set -u
bundles=$1 player=$2 frames=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
if [ ! -f "$bundles/sample/Data/globalgamemanagers" ]; then
  echo "FAILED: no sample bundle in $bundles (the test TevraPlayer.WritesTheBundlesItsTestsRunOn writes it)"
  exit 1
fi
"$player" --shell-bundle "$bundles/sample" --shell-home "$work/home" --shell-virtual-clock \
  --shell-frames "$frames" --shell-audio-wav "$work/sound.wav" >"$work/out.txt" 2>&1
status=$?
cat "$work/out.txt"
if [ "$status" -ne 0 ]; then
  echo "FAILED: the player exited with $status"
  exit 1
fi
python3 - "$work/sound.wav" <<'PY'
import struct, sys, wave
with wave.open(sys.argv[1], "rb") as f:
    if f.getsampwidth() != 2:
        sys.exit("FAILED: the WAV is not 16-bit")
    frames = f.readframes(f.getnframes())
samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
peak = max((abs(s) for s in samples), default=0)
print("WAV: %d samples, peak %d" % (len(samples), peak))
sys.exit(0 if peak >= 1000 else "FAILED: the WAV is silent (peak %d)" % peak)
PY
