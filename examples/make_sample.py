#!/usr/bin/env python3
"""Draws examples/parts.png, the sample picture of the inspection demo.

A few machined parts (a washer, a hex nut, a plate with two holes, a brass
disc, an angle bracket and a screw) lie on a dark conveyor belt under a
light that falls off towards the bottom; two specks of dust lie beside
them.  Edges are anti-aliased by 4 x 4 supersampling.  Only the Python
standard library is used: the PNG is written with zlib and struct.

    python3 examples/make_sample.py [output.png]
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 400, 300
SUB = 4  # supersampling per axis


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def disc(cx, cy, r):
    return ring(cx, cy, r, 0)


def polygon(points):
    """Inside test by crossings (even-odd)."""
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit
    return inside


def rotated_rect(cx, cy, w, h, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    corners = [(-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)]
    return polygon([(cx + u * c - v * s, cy + u * s + v * c) for u, v in corners])


def hexagon(cx, cy, r):
    return polygon([(cx + r * math.cos(math.radians(30 + 60 * k)),
                     cy + r * math.sin(math.radians(30 + 60 * k))) for k in range(6)])


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


STEEL = (214, 218, 224)
ZINC = (190, 196, 206)
BRASS = (222, 186, 96)

PARTS = [
    (ring(80, 80, 40, 16), STEEL),                                         # washer
    (minus(hexagon(205, 78, 36), disc(205, 78, 14)), ZINC),                # hex nut
    (minus(rotated_rect(325, 92, 112, 58, 15),
           disc(325 - 34 * math.cos(math.radians(15)), 92 - 34 * math.sin(math.radians(15)), 8),
           disc(325 + 34 * math.cos(math.radians(15)), 92 + 34 * math.sin(math.radians(15)), 8)),
     STEEL),                                                               # plate
    (disc(66, 222, 27), BRASS),                                            # brass disc
    (polygon([(128, 160), (150, 160), (150, 238), (212, 238), (212, 260), (128, 260)]),
     ZINC),                                                                # bracket
    (union(rotated_rect(300, 226, 96, 12, -28),
           disc(300 - 48 * math.cos(math.radians(-28)), 226 - 48 * math.sin(math.radians(-28)), 12)),
     STEEL),                                                               # screw
    (rotated_rect(250, 150, 3, 3, 0), STEEL),                              # dust
    (rotated_rect(372, 272, 2, 3, 0), ZINC),                               # dust
]


def background(x, y):
    """Dark belt, lit from the top, with faint lengthwise grooves."""
    light = 1.0 - 0.35 * y / HEIGHT
    groove = 4 if (x // 3) % 7 == 0 else 0
    return tuple(int(v * light) - groove for v in (46, 54, 68))


def shade(colour, x, y):
    """A soft highlight towards the upper left of the belt."""
    k = 0.9 + 0.1 * (1.0 - (x + y) / (WIDTH + HEIGHT))
    return tuple(min(255, int(v * k)) for v in colour)


def render():
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            base = background(x, y)
            # Coverage of each part in this pixel, sampled on a SUB x SUB grid.
            rgb = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    px, py = x + (sx + 0.5) / SUB - 0.5, y + (sy + 0.5) / SUB - 0.5
                    for shape, colour in PARTS:
                        if shape(px, py):
                            c = shade(colour, x, y)
                            for i in range(3):
                                rgb[i] += c[i]
                            covered += 1
                            break
            n = SUB * SUB
            for i in range(3):
                row.append(max(0, min(255, round((rgb[i] + base[i] * (n - covered)) / n))))
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "parts.png")
    write_png(out, render())
    print(out)


if __name__ == "__main__":
    main()
