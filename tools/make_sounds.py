#!/usr/bin/env python3
"""Synthesizes the game's sounds into Content/Sounds as WAV files (22050 Hz, mono, 16-bit PCM).

Python's standard library only; every random choice comes from one seeded generator, so the same
seed writes the same bytes. Run from anywhere:  python3 tools/make_sounds.py [--seed N] [--out DIR]
"""
import argparse
import math
import os
import random
import struct
import wave

RATE = 22050


def clamp16(value):
    return max(-32767, min(32767, int(round(value * 32767.0))))


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", clamp16(s)) for s in samples))


def envelope(t, attack, decay):
    """A quick rise then an exponential fall."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def click(rng):
    n = int(RATE * 0.04)
    return [0.6 * envelope(i / RATE, 0.001, 0.008) * math.sin(2 * math.pi * 1800 * i / RATE)
            + 0.15 * envelope(i / RATE, 0.0005, 0.003) * rng.uniform(-1, 1) for i in range(n)]


def noise_burst(rng, seconds, decay, low_pass, tone, tone_drop, tone_level, level):
    """Filtered noise with a falling tone beneath it: the body of shots and blasts."""
    n = int(RATE * seconds)
    out = []
    filtered = 0.0
    phase = 0.0
    for i in range(n):
        t = i / RATE
        filtered += low_pass * (rng.uniform(-1, 1) - filtered)
        phase += 2 * math.pi * tone * math.exp(-t / tone_drop) / RATE
        out.append(level * envelope(t, 0.002, decay) * (filtered + tone_level * math.sin(phase)))
    return out


def autocannon(rng):
    return noise_burst(rng, 0.12, 0.025, 0.6, 900, 0.05, 0.5, 0.7)


def howitzer(rng):
    return noise_burst(rng, 0.45, 0.12, 0.15, 160, 0.2, 0.9, 0.8)


def launcher(rng):
    # A rising hiss: the missile leaving its rack.
    n = int(RATE * 0.35)
    out = []
    filtered = 0.0
    for i in range(n):
        t = i / RATE
        filtered += 0.35 * (rng.uniform(-1, 1) - filtered)
        whistle = math.sin(2 * math.pi * (600 + 1400 * t) * t)
        out.append(0.6 * envelope(t, 0.03, 0.12) * (filtered + 0.3 * whistle))
    return out


def explosion(rng):
    return noise_burst(rng, 0.6, 0.2, 0.08, 70, 0.4, 0.7, 0.9)


def collapse(rng):
    # A structure coming down: a deep blast, then the rumble and crackle of falling pieces.
    body = noise_burst(rng, 0.9, 0.3, 0.05, 55, 0.5, 0.8, 0.9)
    for start in (0.12, 0.27, 0.41, 0.58):
        at = int(RATE * (start + rng.uniform(-0.02, 0.02)))
        crackle = noise_burst(rng, 0.08, 0.02, 0.5, 400, 0.05, 0.2, 0.35)
        for i, value in enumerate(crackle):
            if at + i < len(body):
                body[at + i] += value
    return body


def music(rng):
    # Four bars of a minor arpeggio over a bass note, 0.8 s a bar: a loop that ends where it begins.
    roots = [110.0, 87.31, 130.81, 98.0]  # A2, F2, C3, G2
    steps = [1.0, 1.2, 1.5, 2.0, 1.5, 1.2, 1.0, 1.5]
    bar = 0.8
    note = bar / len(steps)
    n = int(RATE * bar * len(roots))
    out = []
    for i in range(n):
        t = i / RATE
        root = roots[int(t / bar) % len(roots)]
        k = int(t / note)
        local = t - k * note
        pitch = root * 2 * steps[k % len(steps)]
        lead = math.sin(2 * math.pi * pitch * local) * envelope(local, 0.01, 0.08)
        bass = math.sin(2 * math.pi * root * t)
        out.append(0.3 * lead + 0.2 * bass)
    # A touch of seeded shimmer, faded at the loop's ends so that it joins without a click.
    fade = int(RATE * 0.01)
    for i in range(n):
        edge = min(1.0, i / fade, (n - 1 - i) / fade)
        out[i] = (out[i] + 0.01 * rng.uniform(-1, 1)) * edge
    return out


SOUNDS = [
    ("click", click),
    ("autocannon", autocannon),
    ("howitzer", howitzer),
    ("launcher", launcher),
    ("explosion", explosion),
    ("music", music),
    ("collapse", collapse),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--seed", type=int, default=55)
    parser.add_argument("--out", default=os.path.join(here, "..", "Content", "Sounds"))
    arguments = parser.parse_args()
    os.makedirs(arguments.out, exist_ok=True)
    for index, (name, make) in enumerate(SOUNDS):
        rng = random.Random(arguments.seed * 1000 + index)
        write_wav(os.path.join(arguments.out, name + ".wav"), make(rng))


if __name__ == "__main__":
    main()
