#!/usr/bin/env python3
"""Measures a WAV file the player wrote (--shell-audio-wav): its length, and for each window of
game time its RMS level in dBFS and its level above about 5 kHz (first differences of the
samples: shots and blasts, which the music hardly has), so that a person can see the music run
through the match and the weapon sounds come with the fights.

    python3 tools/measure_sound.py match.wav [--window 10] [--floor -40]

Exits 1 when a whole window is quieter than the floor (the music should be heard throughout).
Python's standard library only.
"""
import argparse
import array
import math
import sys
import wave


def dbfs(mean_square):
    return -200.0 if mean_square <= 0.0 else 10.0 * math.log10(mean_square / (32768.0 * 32768.0))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("wav")
    parser.add_argument("--window", type=float, default=10.0, help="seconds a window (10)")
    parser.add_argument("--floor", type=float, default=-40.0, help="lowest RMS of a window, dBFS (-40)")
    arguments = parser.parse_args()
    with wave.open(arguments.wav, "rb") as f:
        if f.getsampwidth() != 2:
            sys.exit("the WAV is not 16-bit")
        channels, rate, count = f.getnchannels(), f.getframerate(), f.getnframes()
        samples = array.array("h", f.readframes(count))
    if sys.byteorder != "little":
        samples.byteswap()
    print("%s: %d frames, %d channels at %d Hz: %.2f s" % (arguments.wav, count, channels, rate, count / rate))
    step = int(arguments.window * rate)
    quiet = 0
    for start in range(0, count, step):
        end = min(count, start + step)
        if end - start < step // 2 and start > 0:
            break  # a short tail is not a whole window
        total = 0.0
        edges = 0.0
        previous = [0] * channels
        for frame in range(start, end):
            for c in range(channels):
                value = samples[frame * channels + c]
                total += value * value
                difference = value - previous[c]
                edges += difference * difference
                previous[c] = value
        n = (end - start) * channels
        level = dbfs(total / n)
        mark = ""
        if level < arguments.floor:
            quiet += 1
            mark = "  below %.0f dBFS" % arguments.floor
        print("%7.1f s to %7.1f s: RMS %6.1f dBFS, above 5 kHz %6.1f dBFS%s"
              % (start / rate, end / rate, level, dbfs(edges / n / 4.0), mark))
    if quiet:
        print("%d windows below %.0f dBFS" % (quiet, arguments.floor))
        sys.exit(1)
    print("every window is above %.0f dBFS" % arguments.floor)


if __name__ == "__main__":
    main()
