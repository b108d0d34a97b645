#!/usr/bin/env python3
"""Writes the interface's generated pictures into Content/Textures, each a small RGBA PNG (white
shapes on transparency, tinted by the materials that show them) with its settings file beside it:

    interface-card.png       "interface/card"       a card with rounded corners, lighter at the top
                                                    (build slot cards, the rank card)
    interface-frame.png      "interface/frame"      the rim of a card, for a selected or framed card
    interface-pip.png        "interface/pip"        a round pip of a level bar
    interface-sound-on.png   "interface/sound-on"   a loudspeaker with sound waves
    interface-sound-off.png  "interface/sound-off"  a loudspeaker struck through
    interface-minimap-<map>.png  "interface/minimap-<map>"  a map's ground seen from far above
                                                    (tools/map_grounds.py: arena, crossing, ridge,
                                                    tutorial), 48 x 32 map units at two pixels a
                                                    unit, with a rim

Shapes are drawn with four by four samples a pixel, so that their edges are smooth. Plain Python
(zlib only); run it again after changing a shape:
    python3 tools/make_interface_textures.py
"""
import json
import math
import os
import sys

from map_grounds import GROUNDS
from rgba_png import write_png

SAMPLES = 4


def coverage(size, inside):
    """The share of each pixel's samples for which inside(x, y) holds, x and y in 0..1 (y down)."""
    rows = []
    for py in range(size[1]):
        row = []
        for px in range(size[0]):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size[0]
                    y = (py + (sy + 0.5) / SAMPLES) / size[1]
                    hits += 1 if inside(x, y) else 0
            row.append(hits / (SAMPLES * SAMPLES))
        rows.append(row)
    return rows


def rounded_box(x, y, inset, radius):
    """Inside a box inset from the picture's edges with corners of that radius."""
    cx = min(max(x, inset + radius), 1 - inset - radius)
    cy = min(max(y, inset + radius), 1 - inset - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius and inset <= x <= 1 - inset and inset <= y <= 1 - inset


def white(size, inside, shade=lambda x, y: 1.0):
    cover = coverage(size, inside)
    pixels = []
    for py, row in enumerate(cover):
        out = []
        for px, c in enumerate(row):
            v = int(round(255 * shade((px + 0.5) / size[0], (py + 0.5) / size[1])))
            out.append((v, v, v, int(round(255 * c))))
        pixels.append(out)
    return pixels


def card():
    return white((64, 64), lambda x, y: rounded_box(x, y, 0.02, 0.12), lambda x, y: 1.0 - 0.25 * y)


def frame():
    return white((64, 64), lambda x, y: rounded_box(x, y, 0.02, 0.12) and not rounded_box(x, y, 0.08, 0.07))


def pip():
    return white((32, 32), lambda x, y: (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.42 ** 2,
                 lambda x, y: 1.0 - 0.3 * max(0.0, y - 0.5))


def speaker(x, y):
    box = 0.16 <= x <= 0.3 and 0.41 <= y <= 0.59
    # The cone widens from the box to the right.
    t = (x - 0.3) / 0.2
    cone = 0.0 <= t <= 1.0 and abs(y - 0.5) <= 0.09 + 0.22 * t
    return box or cone


def sound_on(x, y):
    r = math.hypot(x - 0.5, y - 0.5)
    waves = x > 0.58 and abs(y - 0.5) < (x - 0.5) * 1.1 and (0.17 <= r <= 0.23 or 0.3 <= r <= 0.36)
    return speaker(x, y) or waves


def sound_off(x, y):
    # A cross right of the cone.
    u, v = x - 0.76, y - 0.5
    cross = abs(u) <= 0.14 and abs(v) <= 0.14 and (abs(u - v) <= 0.05 or abs(u + v) <= 0.05)
    return speaker(x, y) or cross


def minimap(name):
    """A map's ground as the minimap shows it: the ground of its picture, a faint grid every eight
    map units, a light rim, a little transparent."""
    pixels = GROUNDS[name]()
    width, height = len(pixels[0]), len(pixels)
    for y in range(height):
        for x in range(width):
            rim = x < 2 or y < 2 or x >= width - 2 or y >= height - 2
            grid = x % 16 == 0 or y % 16 == 0
            r, g, b, _ = pixels[y][x]
            if rim:
                r, g, b = 210, 214, 222
            elif grid:
                r, g, b = int(r * 0.82), int(g * 0.82), int(b * 0.82)
            pixels[y][x] = (r, g, b, 235)
    return pixels


# file name: (resource path, pixels, wrap)
PICTURES = {
    "interface-card": ("interface/card", card, "Clamp"),
    "interface-frame": ("interface/frame", frame, "Clamp"),
    "interface-pip": ("interface/pip", pip, "Clamp"),
    "interface-sound-on": ("interface/sound-on", lambda: white((64, 64), sound_on), "Clamp"),
    "interface-sound-off": ("interface/sound-off", lambda: white((64, 64), sound_off), "Clamp"),
}
for _map in GROUNDS:
    PICTURES["interface-minimap-" + _map] = ("interface/minimap-" + _map, lambda m=_map: minimap(m), "Clamp")


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Content", "Textures")
    for name, (path, make, wrap) in sorted(PICTURES.items()):
        pixels = make()
        write_png(os.path.join(folder, name + ".png"), len(pixels[0]), len(pixels), pixels)
        settings = {"path": path, "format": "RGBA32", "mips": False, "readable": False, "filter": "Bilinear",
                    "wrap": wrap, "streamed": False}
        with open(os.path.join(folder, name + ".json"), "w") as out:
            out.write(json.dumps(settings) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
