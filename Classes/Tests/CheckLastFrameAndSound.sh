#!/bin/sh
# Runs RunPlayerOnBundle.sh with --shell-png and --shell-audio-wav into a fresh folder and checks
# that the last frame asked for and the sound are written whole when the run ends: the PNG file
# holds every chunk with its checksum, its size is the one given and its pixel data inflates to
# every row; the WAV file's header gives the file's own sizes and there is sound in it. The player
# arguments let the frame limit fall right after that frame, so that its file is still being
# written while the engine shuts down.
#
#   CheckLastFrameAndSound.sh <width> <height> <frame> <RunPlayerOnBundle.sh> <its arguments>...
set -u
width=$1 height=$2 frame=$3 runner=$4
shift 4
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
sh "$runner" "$@" --shell-png "$dir/frames" --shell-audio-wav "$dir/run.wav"
rc=$?
png=$(printf '%s/frames/frame-%06d.png' "$dir" "$frame")
python3 - "$png" "$width" "$height" "$dir/run.wav" <<'CHECK'
import struct, sys, zlib
png, width, height, wav = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
failed = False
def fail(text):
    global failed
    print("FAILED: " + text)
    failed = True
try:
    data = open(png, "rb").read()
except OSError as error:
    data = None
    fail("no file for the last frame: %s" % error)
if data is not None:
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG file (%d bytes)" % (png, len(data)))
    else:
        at, chunks, pixels = 8, [], b""
        while at + 12 <= len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + length]
            if len(body) != length or at + 12 + length > len(data):
                break
            crc = struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]
            if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
                fail("chunk %s at byte %d has a wrong checksum" % (kind, at))
            chunks.append(kind)
            if kind == b"IHDR" and struct.unpack(">II", body[:8]) != (width, height):
                fail("the frame is %d x %d, not %d x %d" % (struct.unpack(">II", body[:8]) + (width, height)))
            if kind == b"IDAT":
                pixels += body
            at += 12 + length
        if not chunks or chunks[0] != b"IHDR" or chunks[-1] != b"IEND" or at != len(data):
            fail("the PNG file is cut short or has bytes after its end (%d bytes, chunks %s)" % (len(data), chunks))
        else:
            try:
                rows = zlib.decompress(pixels)
                if len(rows) != height * (1 + width * 4):
                    fail("the pixel data inflates to %d bytes, not %d" % (len(rows), height * (1 + width * 4)))
            except zlib.error as error:
                fail("the pixel data does not inflate: %s" % error)
try:
    sound = open(wav, "rb").read()
except OSError as error:
    sound = None
    fail("no WAV file: %s" % error)
if sound is not None:
    if len(sound) < 44 or sound[:4] != b"RIFF" or sound[8:16] != b"WAVEfmt " or sound[36:40] != b"data":
        fail("the WAV file has no whole header (%d bytes)" % len(sound))
    else:
        riff, = struct.unpack("<I", sound[4:8])
        frame_bytes, = struct.unpack("<H", sound[32:34])
        samples, = struct.unpack("<I", sound[40:44])
        if riff != len(sound) - 8 or samples != len(sound) - 44:
            fail("the WAV header gives %d and %d bytes, the file holds %d" % (riff, samples, len(sound)))
        elif samples == 0 or samples % frame_bytes != 0:
            fail("the WAV file holds %d bytes of sound in frames of %d" % (samples, frame_bytes))
sys.exit(1 if failed else 0)
CHECK
checked=$?
[ $rc -eq 0 ] && [ $checked -eq 0 ]
