#!/usr/bin/env python3
"""Writes the game's generated textures (Content/Textures/*.png) from a fixed seed.

ground.png: 64 x 64 dry grass and earth, the battle maps' ground, tiling seamlessly (value noise
on a wrapping lattice). Run it again after changing a colour:
    python3 tools/make_textures.py
"""
import os
import random
import struct
import sys
import zlib


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def wrapping_noise(size, cells, rng):
    lattice = [[rng.random() for _ in range(cells)] for _ in range(cells)]
    step = size / cells
    values = []
    for y in range(size):
        row = []
        for x in range(size):
            gx, gy = x / step, y / step
            x0, y0 = int(gx) % cells, int(gy) % cells
            x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
            fx, fy = gx - int(gx), gy - int(gy)
            fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
            top = lattice[y0][x0] * (1 - fx) + lattice[y0][x1] * fx
            bottom = lattice[y1][x0] * (1 - fx) + lattice[y1][x1] * fx
            row.append(top * (1 - fy) + bottom * fy)
        values.append(row)
    return values


def ground(size=64, seed=118):
    rng = random.Random(seed)
    coarse = wrapping_noise(size, 4, rng)
    fine = wrapping_noise(size, 16, rng)
    grass, earth = (112, 128, 70), (138, 116, 82)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            mix = min(1.0, max(0.0, (coarse[y][x] - 0.35) * 2.0))
            shade = 0.85 + 0.3 * fine[y][x]
            for c in range(3):
                row.append(max(0, min(255, int((grass[c] * (1 - mix) + earth[c] * mix) * shade))))
        rows.append(row)
    return rows


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Content", "Textures")
    write_png(os.path.join(folder, "ground.png"), 64, 64, ground())
    return 0


if __name__ == "__main__":
    sys.exit(main())
