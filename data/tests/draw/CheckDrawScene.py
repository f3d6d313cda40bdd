"""Reads the draw test scene's frame (a PNG of 64 x 64, rows from the top) and checks its pixels.

    python3 CheckDrawScene.py FRAME.png

Prints every checked point with its colour; exits 1 when one is not as expected."""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG file")
    pos, idat = 8, b""
    width = height = channels = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise SystemExit(f"{path}: only 8-bit RGB and RGBA are read here")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, lambda x, y: tuple(rows[y][x * channels:x * channels + 3])


def main():
    width, height, pixel = read_png(sys.argv[1])
    failures = 0

    def check(what, x, y, test):
        nonlocal failures
        colour = pixel(x, y)
        ok = test(colour)
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'BAD '} {what} at ({x}, {y}): {colour}")
        return colour

    near = lambda want, tol: lambda c: all(abs(c[i] - want[i]) <= tol for i in range(3))
    if (width, height) != (64, 64):
        raise SystemExit(f"the frame is {width} x {height}, not 64 x 64")
    # Top left: the half-alpha green over the opaque red, the blue clear in the corner.
    check("blend centre", 16, 16, lambda c: c[0] in (127, 128) and c[1] in (127, 128) and c[2] == 0)
    check("blend corner", 0, 0, near((0, 0, 255), 0))
    # Top right: the depths swapped, the red quad in front.
    check("swapped centre", 48, 16, near((255, 0, 0), 0))
    check("swapped corner", 63, 0, near((0, 0, 255), 0))
    # Bottom left, forward: A at N.L 0.5, B at N.L 0, C with the red point light's additive pass.
    a = check("forward A", 6, 48, near((178, 178, 178), 2))
    check("forward B", 16, 48, near((51, 51, 51), 2))
    check("forward C", 26, 48, lambda c: c[0] - c[1] > 100)
    # Bottom right, vertex-lit: A brighter than B.
    va = pixel(38, 48)
    check("vertex-lit B darker than A", 48, 48, lambda c: va[1] > c[1] + 40 and c != (0, 0, 255))
    print(f"vertex-lit A at (38, 48): {va}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
