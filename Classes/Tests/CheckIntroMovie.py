#!/usr/bin/env python3
"""The launch plays the sample bundle's intro movie full-screen before the menu: its pictures are
the presented frames (the PNG output) while it plays, a touch ends it, and the menu follows.

    CheckIntroMovie.py <bundles> <TevraPlayer>

The view is the movie's own size (320x180), so a presented pixel is the movie's pixel: the title's
white letters over the blue sky. A touch at tick 40 cancels the movie; the engine then runs its
frames, so the run of 100 ticks has about 60 engine frames, and a late frame shows the menu.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    data = open(path, "rb").read()
    offset, chunks = 8, b""
    width = height = colour = 0
    while offset < len(data):
        length = struct.unpack(">I", data[offset:offset + 4])[0]
        kind = data[offset + 4:offset + 8]
        body = data[offset + 8:offset + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
            colour = body[9]
        elif kind == b"IDAT":
            chunks += body
        offset += 12 + length
    raw = zlib.decompress(chunks)
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = previous[x]
            c = previous[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        rows.append(line)
        previous = line
    return width, height, lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])


def main():
    bundles, player = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        events = os.path.join(work, "touch.events")
        with open(events, "w") as f:
            f.write("40 touch began 0 100 60\n41 touch ended 0 100 60\n")
        frames = os.path.join(work, "png")
        run = subprocess.run([player, "--shell-bundle", os.path.join(bundles, "sample"), "--shell-home", os.path.join(work, "home"),
                              "--shell-virtual-clock", "--shell-graphics", "opengles", "--shell-screen", "320x180@1",
                              "--shell-frames", "100", "--shell-events", events, "--shell-png", frames,
                              "--shell-png-frames", "30,35,90"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        print(run.stdout)
        if run.returncode != 0:
            failures.append("the exit status is %d" % run.returncode)
        if not re.search(r'^.*First scene "level0" loaded: Assets/Scenes/Menu\.tevrascene', run.stdout, re.M):
            failures.append("the menu was not loaded")
        ran = re.search(r"^Ran (\d+) frames; the engine has shut down\.$", run.stdout, re.M)
        # The engine waited for the movie until the touch: about 60 of the 100 ticks ran frames.
        if not ran or not 50 <= int(ran.group(1)) <= 62:
            failures.append("the engine's frames did not start at the touch: %s" % (ran.group(0) if ran else "no frame count"))
        for number in (30, 35):
            path = os.path.join(frames, "frame-%06d.png" % number)
            if not os.path.exists(path):
                failures.append("no presented frame %d" % number)
                continue
            width, height, pixel = read_png(path)
            if (width, height) != (320, 180):
                failures.append("frame %d is %dx%d" % (number, width, height))
                continue
            # The "T" of the title, and the sky in the top corner.
            letter, sky = pixel(85, 72), pixel(4, 4)
            if min(letter) < 215:
                failures.append("frame %d: no title letter at (85, 72): %s" % (number, letter))
            if not (sky[2] > 150 and sky[0] < 80):
                failures.append("frame %d: no blue sky at (4, 4): %s" % (number, sky))
        late = os.path.join(frames, "frame-000090.png")
        if os.path.exists(late):
            _, _, pixel = read_png(late)
            if min(pixel(85, 72)) >= 215 and pixel(4, 4)[2] > 150:
                failures.append("frame 90 still shows the movie")
        else:
            failures.append("no presented frame 90")
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
