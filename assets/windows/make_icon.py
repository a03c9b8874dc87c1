#!/usr/bin/env python3
"""Draws the program's icon (tillora.ico): a teal rounded square with a white
pharmacy cross, at 16, 24, 32, 48, 64, 128 and 256 pixels, each stored as PNG.

Run it again after changing the drawing: python3 make_icon.py
"""
import struct
import zlib
from pathlib import Path

SIZES = [16, 24, 32, 48, 64, 128, 256]
TEAL = (0x12, 0xB5, 0xA6)
NAVY = (0x0B, 0x1F, 0x36)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 4  # per axis, for smooth edges


def inside_rounded_square(x, y, size):
    radius = size * 0.22
    lo, hi = radius, size - radius
    cx = min(max(x, lo), hi)
    cy = min(max(y, lo), hi)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_cross(x, y, size):
    arm = size * 0.11   # half the width of a bar
    reach = size * 0.31  # half the length of a bar
    c = size / 2
    dx, dy = abs(x - c), abs(y - c)
    return (dx <= arm and dy <= reach) or (dy <= arm and dx <= reach)


def pixel(px, py, size):
    """Colour and coverage of one pixel, averaged over sub-samples."""
    total = [0.0, 0.0, 0.0]
    covered = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if not inside_rounded_square(x, y, size):
                continue
            covered += 1
            if inside_cross(x, y, size):
                colour = WHITE
            else:
                # A slight shade towards navy at the bottom.
                t = 0.35 * y / size
                colour = tuple(TEAL[i] * (1 - t) + NAVY[i] * t for i in range(3))
            for i in range(3):
                total[i] += colour[i]
    if covered == 0:
        return (0, 0, 0, 0)
    rgb = tuple(round(total[i] / covered) for i in range(3))
    return rgb + (round(255 * covered / SAMPLES ** 2),)


def png(size):
    rows = b""
    for y in range(size):
        rows += b"\x00" + b"".join(bytes(pixel(x, y, size)) for x in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, image in images:
        side = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return out + data


if __name__ == "__main__":
    target = Path(__file__).with_name("tillora.ico")
    target.write_bytes(ico([(s, png(s)) for s in SIZES]))
    print(f"wrote {target}")
