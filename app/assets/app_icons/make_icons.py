#!/usr/bin/env python3
"""Draws the six launcher-icon pictures of the appearance page (256 x 256 PNG, rounded
corners): a ring and a dot, the mark of Ostrel, on each icon's own ground. Run it to redraw
them; the PNG files are committed."""

import math
import os
import struct
import zlib

SIZE = 256
SAMPLES = 4  # per axis, for smooth edges
RADIUS = 56  # the corner radius of the ground

ICONS = {
    "classic": {"ground": ["#FF4200"], "ring": "#FFFFFF", "dot": "#FFFFFF"},
    "dark": {"ground": ["#111111"], "ring": "#FF4200", "dot": "#FF4200"},
    "neon": {"ground": ["#0B0B1A"], "ring": "#C6FF3D", "dot": "#FF3DF5"},
    "monochrome": {"ground": ["#F2F2F2"], "ring": "#111111", "dot": "#111111"},
    "terminal": {"ground": ["#0A0F0A"], "ring": "#33FF66", "dot": "#33FF66", "cursor": True},
    "pride": {"ground": ["#E40303", "#FF8C00", "#FFED00", "#008026", "#004DFF", "#750787"], "ring": "#FFFFFF",
              "dot": "#FFFFFF"},
}


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def inside_ground(x, y):
    cx = min(max(x, RADIUS), SIZE - RADIUS)
    cy = min(max(y, RADIUS), SIZE - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def colour_at(spec, x, y):
    """The colour of one sample point, or None outside the ground."""
    if not inside_ground(x, y):
        return None
    stripes = spec["ground"]
    colour = rgb(stripes[min(int(y * len(stripes) / SIZE), len(stripes) - 1)])
    d = math.hypot(x - 118, y - 128)
    if 52 <= d <= 76:
        colour = rgb(spec["ring"])
    if math.hypot(x - 186, y - 70) <= 17:
        colour = rgb(spec["dot"])
    if spec.get("cursor") and 150 <= x <= 206 and 176 <= y <= 190:
        colour = rgb(spec["ring"])
    return colour


def draw(spec):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(spec, px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    if c:
                        r += c[0]; g += c[1]; b += c[2]; a += 1
            if a:
                row += bytes([r // a, g // a, b // a, 255 * a // (SAMPLES * SAMPLES)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, spec in ICONS.items():
        with open(os.path.join(here, name + ".png"), "wb") as out:
            out.write(png(draw(spec)))


if __name__ == "__main__":
    main()
