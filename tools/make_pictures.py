#!/usr/bin/env python3
"""Writes the game's authored pictures into Content/Textures: the map pictures the map-select and
briefing screens show ("pictures/arena", "pictures/crossing", "pictures/ridge", "pictures/tutorial":
each map's ground from tools/map_grounds.py with the sides' homes) and the rank
insignia of the result screen ("insignia/rank0" to "insignia/rank7"), each a small PNG with a
settings file beside it (resource path, format, mips, readable, filter, wrap; streamed, since the
screens load them when they show them).

Plain Python (zlib only), so that the pictures can be made again on any machine:

    python3 tools/make_pictures.py [CONTENT_FOLDER]
"""
import json
import math
import os
import sys

from map_grounds import GROUNDS, SAND, band, canvas, disc, px
from rgba_png import write_png

BLUE = (52, 110, 220)
RED = (212, 58, 48)
GOLD = (232, 190, 64)
SILVER = (206, 210, 218)
BLACK = (20, 20, 24)


def rect(pixels, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(pixels), y1)):
        for x in range(max(0, x0), min(len(pixels[y]), x1)):
            pixels[y][x] = tuple(colour) + (255,)


def home(pixels, cx, cy, colour):
    """A side's home: its colour on a pad, with a white headquarters in the middle."""
    disc(pixels, cx, cy, 9, SAND)
    disc(pixels, cx, cy, 7, colour)
    rect(pixels, cx - 2, cy - 2, cx + 3, cy + 3, (240, 240, 240))


# Each map's picture: its ground (tools/map_grounds.py) with the sides' homes, where the map's
# commanders start.
HOMES = {
    "arena": ((-16, 0), (16, 0)),
    "crossing": ((-18, -9), (18, 9)),
    "ridge": ((-18, 8), (18, -8)),
    "tutorial": ((-18, 0), (14, -6)),
}


def map_picture(name):
    pixels = GROUNDS[name]()
    blue, red = HOMES[name]
    home(pixels, *px(*blue), BLUE)
    home(pixels, *px(*red), RED)
    return pixels


def chevron(pixels, cy, colour):
    """A chevron pointing up, its tip at row cy."""
    for y in range(len(pixels)):
        for x in range(len(pixels[y])):
            d = (y - cy) - abs(x - 15.5) * 0.8
            if 0 <= d < 3.5 and abs(x - 15.5) < 12:
                pixels[y][x] = tuple(colour) + (255,)


def star(pixels, cx, cy, outer, colour):
    inner = outer * 0.45
    points = []
    for i in range(10):
        angle = -math.pi / 2 + i * math.pi / 5
        radius = outer if i % 2 == 0 else inner
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))

    def inside(x, y):
        hit = False
        for i in range(len(points)):
            (x0, y0), (x1, y1) = points[i], points[i - 1]
            if (y0 > y) != (y1 > y) and x < (x1 - x0) * (y - y0) / (y1 - y0) + x0:
                hit = not hit
        return hit

    band(pixels, lambda x, y: inside(x + 0.5, y + 0.5), colour)


def insignia(rank):
    """Ranks 0 to 7: a plain badge, then one to three chevrons, then bars and stars above them."""
    pixels = [[(0, 0, 0, 0) for _ in range(32)] for _ in range(32)]
    disc(pixels, 15.5, 15.5, 15, BLACK)
    disc(pixels, 15.5, 15.5, 13, (60, 66, 78))
    metal = SILVER if rank < 4 else GOLD
    if rank == 0:
        disc(pixels, 15.5, 15.5, 3, metal)
    elif rank <= 3:
        for i in range(rank):
            chevron(pixels, 8 + i * 6, metal)
    elif rank <= 5:
        for i in range(rank - 3):
            rect(pixels, 8, 7 + i * 5, 24, 10 + i * 5, metal)
        chevron(pixels, 18, metal)
    else:
        star(pixels, 15.5, 13 if rank == 6 else 11, 8 if rank == 6 else 7, metal)
        if rank == 7:
            rect(pixels, 8, 21, 24, 24, metal)
    return pixels


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Content")
    folder = os.path.join(content, "Textures")
    os.makedirs(folder, exist_ok=True)
    made = [(name, "pictures/" + name, map_picture(name)) for name in ("arena", "crossing", "ridge", "tutorial")]
    made += [("rank%d" % r, "insignia/rank%d" % r, insignia(r)) for r in range(8)]
    for name, path, pixels in made:
        write_png(os.path.join(folder, name + ".png"), len(pixels[0]), len(pixels), pixels)
        settings = {"path": path, "format": "RGBA32", "mips": path.startswith("insignia/"), "readable": False,
                    "filter": "Bilinear", "wrap": "Clamp", "streamed": True}
        with open(os.path.join(folder, name + ".json"), "w") as out:
            json.dump(settings, out)
            out.write("\n")


if __name__ == "__main__":
    main()
