#!/usr/bin/env python3
"""The installer's picture, drawn from the program's own mark (the teal
rounded square with the white pharmacy cross of assets/windows/make_icon.py):
the side picture of the installer's finish page, a 24-bit BMP as NSIS takes
it, twice the page's 164 by 314 so that it stays sharp on a scaled screen.

    installer_bitmaps.py <folder>    writes <folder>/side.bmp
"""
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "assets" / "windows"))
import make_icon  # noqa: E402  (the mark's drawing)

WIDTH, HEIGHT = 328, 628
MARK = 176  # the mark's side, in pixels
MARK_TOP = 120


def background(y):
    """Navy at the top, a little teal towards the bottom."""
    t = 0.25 * y / HEIGHT
    return tuple(round(make_icon.NAVY[i] * (1 - t) + make_icon.TEAL[i] * t) for i in range(3))


def side():
    left = (WIDTH - MARK) // 2
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            colour = background(y)
            mx, my = x - left, y - MARK_TOP
            if 0 <= mx < MARK and 0 <= my < MARK:
                r, g, b, a = make_icon.pixel(mx, my, MARK)
                if a:
                    colour = tuple(round((c * a + base * (255 - a)) / 255) for c, base in zip((r, g, b), colour))
            row.append(colour)
        rows.append(row)
    return rows


def bmp(rows):
    height, width = len(rows), len(rows[0])
    pad = (4 - width * 3 % 4) % 4
    data = b""
    for row in reversed(rows):  # a BMP stores its bottom row first
        data += b"".join(bytes((b, g, r)) for r, g, b in row) + b"\0" * pad
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 14 + len(header)) + header + data


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: installer_bitmaps.py <folder>")
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "side.bmp").write_bytes(bmp(side()))
