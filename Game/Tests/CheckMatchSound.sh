#!/bin/sh
# Runs TevraPlayer on the sample bundle's bot match with the sound written to a WAV file and checks
# that the battle is heard where it happens: the weapons, impacts and engines play in the world
# around the battle camera's listener, so the left and right channels differ over the run, where
# sounds that all play in 2D give both channels the same samples.
#
#   CheckMatchSound.sh <bundles> <TevraPlayer> <frames>
#
# bundles: the folder WriteTestBundles.sh wrote. Passes when the player exits 0, the WAV is 16-bit
# stereo with a peak of at least 1000 (not silent) and the correlation of its two channels over the
# whole run is below 0.99.
set -u
bundles=$1 player=$2 frames=$3
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
if [ ! -f "$bundles/sample/Data/globalgamemanagers" ]; then
  echo "FAILED: no sample bundle in $bundles (the test TevraPlayer.WritesTheBundlesItsTestsRunOn writes it)"
  exit 1
fi
"$player" --shell-bundle "$bundles/sample" --shell-home "$work/home" --shell-scene BotMatch --shell-virtual-clock \
  --shell-frames "$frames" --shell-audio-wav "$work/sound.wav" >"$work/out.txt" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/out.txt"
  echo "FAILED: the player exited with $status"
  exit 1
fi
python3 - "$work/sound.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "rb") as f:
    if f.getsampwidth() != 2 or f.getnchannels() != 2:
        sys.exit("FAILED: the WAV is not 16-bit stereo (%d bytes, %d channels)" % (f.getsampwidth(), f.getnchannels()))
    frames = f.readframes(f.getnframes())
samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
left, right = samples[0::2], samples[1::2]
peak = max((abs(s) for s in samples), default=0)
if peak < 1000:
    sys.exit("FAILED: the WAV is silent (peak %d)" % peak)
n = len(left)
sum_l, sum_r = float(sum(left)), float(sum(right))
var_l = sum(l * l for l in left) - sum_l * sum_l / n
var_r = sum(r * r for r in right) - sum_r * sum_r / n
cov = sum(l * r for l, r in zip(left, right)) - sum_l * sum_r / n
correlation = cov / math.sqrt(var_l * var_r) if var_l > 0 and var_r > 0 else 1.0
print("WAV: %d frames, peak %d, left-right correlation %.4f" % (n, peak, correlation))
sys.exit(0 if correlation < 0.99 else "FAILED: the channels are the same sound (correlation %.4f): nothing is placed in the world" % correlation)
PY
