#!/usr/bin/env python3
"""Compares a frame the player wrote (PNG) with a golden PNG in the tree.

    compare_frame.py GOLDEN ACTUAL TOLERANCE OUTPUT-FOLDER NAME

Each channel of each pixel must lie within TOLERANCE (0 to 255) of the golden one. On a mismatch,
a missing golden file or pictures of different sizes it says what differs, writes the actual
frame as OUTPUT-FOLDER/NAME.actual.png and |actual - golden| per colour channel (opaque) as
OUTPUT-FOLDER/NAME.diff.png, and exits 1; a frame it cannot read exits 2. Reads 8-bit RGB and
RGBA PNGs that are not interlaced (what the player and the tree's tools write).
"""
import os
import shutil
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise ValueError("cut short")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError("no header")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("not 8-bit RGB or RGBA without interlacing")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    if len(raw) != height * (stride + 1):
        raise ValueError("pixel data of the wrong size")
    pixels = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
            elif kind != 0:
                raise ValueError("unknown row filter")
        previous = row
        if channels == 3:
            for x in range(width):
                pixels += row[x * 3:x * 3 + 3] + b"\xff"
        else:
            pixels += row
    return width, height, pixels


def write_png(path, width, height, rgba):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) != 6:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    golden_path, actual_path, tolerance, folder, name = argv[1], argv[2], int(argv[3]), argv[4], argv[5]
    try:
        width, height, actual = read_png(actual_path)
    except (OSError, ValueError, zlib.error) as error:
        print("%s: the frame cannot be read: %s" % (actual_path, error))
        return 2
    os.makedirs(folder, exist_ok=True)
    actual_copy = os.path.join(folder, name + ".actual.png")
    try:
        golden_width, golden_height, golden = read_png(golden_path)
    except (OSError, ValueError, zlib.error) as error:
        shutil.copyfile(actual_path, actual_copy)
        print("%s: no golden picture (%s); the frame is in %s" % (golden_path, error, actual_copy))
        return 1
    if (golden_width, golden_height) != (width, height):
        shutil.copyfile(actual_path, actual_copy)
        print("%s is %dx%d, the golden picture %dx%d; the frame is in %s" %
              (actual_path, width, height, golden_width, golden_height, actual_copy))
        return 1
    diff = bytearray(len(actual))
    worst, count = 0, 0
    for i in range(0, len(actual), 4):
        over = False
        for c in range(4):
            d = abs(actual[i + c] - golden[i + c])
            worst = max(worst, d)
            over |= d > tolerance
            if c < 3:
                diff[i + c] = d
        diff[i + 3] = 255
        count += over
    if count == 0:
        return 0
    shutil.copyfile(actual_path, actual_copy)
    diff_path = os.path.join(folder, name + ".diff.png")
    write_png(diff_path, width, height, diff)
    print("%s: %d pixels differ from %s by more than %d (at most %d); the frame is in %s, the difference in %s" %
          (actual_path, count, golden_path, tolerance, worst, actual_copy, diff_path))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
