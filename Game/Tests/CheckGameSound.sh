#!/bin/sh
# Runs TevraPlayer on the sample bundle with the sound written to a WAV file and checks what the
# file holds. Without a scene it plays the menu (the bundle's first scene), whose music plays
# through its listener: the file must not be silent. With a scene (the bot match) the battle's
# weapons, impacts and engines play in 3D around the battle camera's listener, so the two channels
# must also differ: their correlation over the whole run below 0.99 (sounds that all play in 2D
# give both channels the same samples). With "intro" in place of a scene the launch plays the
# bundle's intro movie, the engine (and the menu's music) paused: for fewer frames than the movie
# lasts, all the file holds is the movie's sound track, whose chord is built one note at a time:
# A3 (220 Hz) from its start, C#4 (277.18 Hz) from 0.6 s, E4 (329.63 Hz) from 1.2 s. The check
# finds the sound's start and measures each note's strength over windows of 0.3 s (Goertzel): each
# window holds the notes begun before it, at their strength, and none of the later ones.
#
#   CheckGameSound.sh <bundles> <TevraPlayer> <frames> [scene | intro]
#
# bundles: the folder WriteTestBundles.sh wrote. Fails unless the player exits 0 and the WAV's
# 16-bit samples reach a peak of at least 1000 (silence is all zeros), and for the intro unless its
# notes are heard as above.
set -u
bundles=$1 player=$2 frames=$3 scene=${4:-}
skip=--shell-skip-intro
if [ "$scene" = intro ]; then
  scene= skip=
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
if [ ! -f "$bundles/sample/Data/globalgamemanagers" ]; then
  echo "FAILED: no sample bundle in $bundles (the test TevraPlayer.WritesTheBundlesItsTestsRunOn writes it)"
  exit 1
fi
"$player" --shell-bundle "$bundles/sample" --shell-home "$work/home" ${scene:+--shell-scene "$scene"} \
  --shell-virtual-clock $skip --shell-frames "$frames" --shell-audio-wav "$work/sound.wav" >"$work/out.txt" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/out.txt"
  echo "FAILED: the player exited with $status"
  exit 1
fi
python3 - "$work/sound.wav" "${scene:+stereo}" "$skip" <<'PY'
import math, struct, sys, wave
stereo = sys.argv[2] == "stereo"
intro = not stereo and sys.argv[3] == ""
with wave.open(sys.argv[1], "rb") as f:
    if f.getsampwidth() != 2 or (stereo and f.getnchannels() != 2):
        sys.exit("FAILED: the WAV is not 16-bit%s (%d bytes, %d channels)" % (" stereo" if stereo else "", f.getsampwidth(), f.getnchannels()))
    channels, rate = f.getnchannels(), f.getframerate()
    frames = f.readframes(f.getnframes())
samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
peak = max((abs(s) for s in samples), default=0)
if peak < 1000:
    sys.exit("FAILED: the WAV is silent (peak %d)" % peak)
if intro:
    mono = samples[0::channels]
    start = next(i for i, s in enumerate(mono) if abs(s) > 200)
    def strength(frequency, begin, length):
        # Goertzel over the window: the amplitude of the frequency's sine in it.
        first, count = start + int(begin * rate), int(length * rate)
        if first + count > len(mono):
            sys.exit("FAILED: the WAV ends %.2f s after the sound starts, before %.2f s" % ((len(mono) - start) / rate, begin + length))
        k = 2.0 * math.cos(2.0 * math.pi * frequency / rate)
        s1 = s2 = 0.0
        for s in mono[first:first + count]:
            s1, s2 = s + k * s1 - s2, s1
        return 2.0 * math.sqrt(max(s1 * s1 + s2 * s2 - k * s1 * s2, 0.0)) / count
    notes = [("A3", 220.0, 0.0), ("C#4", 277.18, 0.6), ("E4", 329.63, 1.2)]
    reference = strength(220.0, 0.1, 0.3)
    failures = []
    for begin in (0.1, 0.7, 1.3):
        measured = []
        for name, frequency, onset in notes:
            amplitude = strength(frequency, begin, 0.3)
            measured.append("%s %.0f" % (name, amplitude))
            if onset < begin and not 0.7 * reference < amplitude < 1.3 * reference:
                failures.append("%s is not heard at %.1f s (amplitude %.0f, the first note's %.0f)" % (name, begin, amplitude, reference))
            if onset > begin and amplitude > 0.05 * reference:
                failures.append("%s is heard at %.1f s, before it begins (amplitude %.0f)" % (name, begin, amplitude))
        print("WAV %.1f-%.1f s after the sound starts: %s" % (begin, begin + 0.3, ", ".join(measured)))
    # Between the notes nothing sounds: no other tone, no noise of another rate.
    for frequency in (146.83, 415.3, 440.0):
        if strength(frequency, 1.3, 0.3) > 0.05 * reference:
            failures.append("a tone of %.0f Hz that the movie does not hold" % frequency)
    for failure in failures:
        print("FAILED: " + failure)
    sys.exit(1 if failures else 0)
if not stereo:
    print("WAV: %d samples, peak %d" % (len(samples), peak))
    sys.exit(0)
left, right = samples[0::2], samples[1::2]
n = len(left)
sum_l, sum_r = float(sum(left)), float(sum(right))
var_l = sum(l * l for l in left) - sum_l * sum_l / n
var_r = sum(r * r for r in right) - sum_r * sum_r / n
cov = sum(l * r for l, r in zip(left, right)) - sum_l * sum_r / n
correlation = cov / math.sqrt(var_l * var_r) if var_l > 0 and var_r > 0 else 1.0
print("WAV: %d frames, peak %d, left-right correlation %.4f" % (n, peak, correlation))
sys.exit(0 if correlation < 0.99 else "FAILED: the channels are the same sound (correlation %.4f): nothing is placed in the world" % correlation)
PY
