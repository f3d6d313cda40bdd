#!/usr/bin/env python3
"""The frames' PNG files, as the check scripts read them: 8-bit RGB or RGBA, not interlaced, rows
from the top, x from the left.

  read_png(path)          (width, height, channels, rows): each row a bytearray of width x channels
  read_rgb(path)          (width, height, rows of (r, g, b) tuples)
  open_frame(path, size)  (width, height, pixel): pixel(x, y) is (r, g, b); a file that cannot be
                          read, or whose size is not `size` (a side or a (width, height) pair), ends
                          the script with a line naming it
  near(a, b, tolerance)   every channel of a within tolerance of b's

Run as a program, png.py FILE X,Y [X,Y ...] prints "X,Y R G B" for each point, one line each, and
exits 1 on a file it cannot read or a point outside the picture (the CMake checks call it so)."""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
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
        raise ValueError("only 8-bit RGB or RGBA without interlacing")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def read_rgb(path):
    width, height, channels, rows = read_png(path)
    return width, height, [[tuple(row[x * channels:x * channels + 3]) for x in range(width)] for row in rows]


def open_frame(path, size=None):
    try:
        width, height, channels, rows = read_png(path)
    except (OSError, ValueError, zlib.error) as e:
        raise SystemExit(f"{path}: {e}")
    if size is not None:
        want = (size, size) if isinstance(size, int) else tuple(size)
        if (width, height) != want:
            raise SystemExit("%s is %d x %d, not %d x %d" % (path, width, height, want[0], want[1]))
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + 3])


def near(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 1
    try:
        width, height, channels, rows = read_png(argv[1])
    except (OSError, ValueError, zlib.error) as e:
        print("png: %s: %s" % (argv[1], e), file=sys.stderr)
        return 1
    for point in argv[2:]:
        x, y = (int(v) for v in point.split(","))
        if not (0 <= x < width and 0 <= y < height):
            print("png: %s is outside %dx%d" % (point, width, height), file=sys.stderr)
            return 1
        r, g, b = rows[y][x * channels:x * channels + 3]
        print("%d,%d %d %d %d" % (x, y, r, g, b))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
