#!/usr/bin/env python3
"""Draws the drop well's three small button pictures (14 x 14, RGBA) into resources/.

Plain Python so it runs anywhere: shapes by distance, 4 x 4 supersampling."""
import math, os, struct, zlib

SIZE, SS = 14, 4
OUT = os.path.join(os.path.dirname(__file__), '..', 'resources')


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def close_glyph(x, y):
    return min(seg_dist(x, y, 4.5, 4.5, 9.5, 9.5), seg_dist(x, y, 9.5, 4.5, 4.5, 9.5)) < 0.9


def reveal_glyph(x, y):
    # a magnifier: ring and handle
    r = math.hypot(x - 6.0, y - 6.0)
    return abs(r - 2.4) < 0.8 or seg_dist(x, y, 7.8, 7.8, 10.2, 10.2) < 0.9


def info_glyph(x, y):
    return math.hypot(x - 7.0, y - 4.2) < 1.0 or (6.2 < x < 7.8 and 6.0 < y < 10.8)


def render(disc, glyph):
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            cover = mark = 0
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    if math.hypot(x - 7.0, y - 7.0) < 6.8:
                        cover += 1
                        if glyph(x, y):
                            mark += 1
            n = SS * SS
            a = cover / n
            if cover == 0:
                row += bytes(4)
                continue
            m = mark / cover
            c = [round(disc[i] * (1 - m) + 255 * m) for i in range(3)]
            row += bytes(c + [round(a * 255)])
        rows.append(bytes(row))
    raw = b''.join(rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


for name, disc, glyph in [('smallIconClose.png', (140, 140, 140), close_glyph),
                          ('smallIconReveal.png', (120, 130, 150), reveal_glyph),
                          ('smallIconInfo.png', (70, 120, 200), info_glyph)]:
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(render(disc, glyph))
