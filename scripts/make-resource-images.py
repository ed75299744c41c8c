#!/usr/bin/env python3
"""Draws the images the product ships below resource/toolicon16/ (run once; the
results are kept in the repository):

  warning.png    16 x 16   the warning sign shown next to notes on wizard pages
  watermark.bmp  161 x 280 the picture on the left of the finish page (107 x 172
                           dialog units at the fixed base units 6 x 13)
  wizard.png     48 x 48   the title image of the wizard pages
  substation.png, line.png, plant.png, usertemplate.png
                 16 x 16   the new-project dialog's icon of each profession (变电: a
                           transformer's two windings; 线路: a transmission tower; 发电: a
                           lightning bolt) and of the user's templates (a sheet and its owner)

Plain Python (zlib, struct): no imaging library needed.
usage: scripts/make-resource-images.py [OUTPUT-FOLDER]
"""
import math
import os
import struct
import sys
import zlib


def png(path, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    write(path, data)


def bmp(path, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    body = b""
    for y in range(height - 1, -1, -1):
        row = b"".join(bytes(pixel(x, y)[2::-1]) for x in range(width))
        body += row + b"\x00" * (stride - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    write(path, header + info + body)


def write(path, data):
    temp = path + ".tmp"
    with open(temp, "wb") as f:
        f.write(data)
    os.replace(temp, path)


def warning(x, y):
    # A yellow triangle with a dark edge and an exclamation mark.
    cx, top, bottom = 7.5, 1.0, 14.5
    half = (y + 0.5 - top) / (bottom - top) * 7.5
    inside = top <= y + 0.5 <= bottom and abs(x + 0.5 - cx) <= half
    if not inside:
        return (0, 0, 0, 0)
    edge = abs(x + 0.5 - cx) > half - 1.3 or y + 0.5 > bottom - 1.2
    if edge:
        return (150, 100, 0, 255)
    if 7 <= x <= 8 and (5 <= y <= 9 or 11 <= y <= 12):
        return (40, 30, 0, 255)
    return (255, 205, 40, 255)


def watermark(x, y):
    # Blue fading to a pale sky, and a bill of quantities: a sheet with a blue header and
    # ruled rows, a second sheet behind it. Nothing of one profession (the picture is
    # the same for substations, lines and power plants).
    t = y / 279.0
    r, g, b = int(36 + 184 * t), int(86 + 146 * t), int(160 + 86 * t)
    for left, top, right, bottom, paper in ((38, 44, 142, 224, (236, 240, 246)), (22, 58, 126, 238, (255, 255, 255))):
        if left <= x <= right and top <= y <= bottom:
            r, g, b = paper
            if x in (left, right) or y in (top, bottom):
                r, g, b = 120, 130, 150
            elif paper == (255, 255, 255):
                if y < top + 18:
                    r, g, b = 60, 110, 190
                elif (y - top - 18) % 16 == 0 or x in (left + 22, right - 30):
                    r, g, b = 190, 200, 215
                elif (y - top - 18) % 16 in (7, 8) and (left + 28 <= x <= left + 28 + (y * 7 % 40)
                                                        or right - 26 <= x <= right - 6):
                    r, g, b = 110, 120, 140
    if 127 <= x <= 129 and 59 <= y <= 239:
        r, g, b = int(r * 0.8), int(g * 0.8), int(b * 0.8)
    return (min(r, 255), min(g, 255), min(b, 255))


def wizard(x, y):
    # A sheet of paper with lines and a green plus.
    if 9 <= x <= 34 and 4 <= y <= 43:
        if x in (9, 34) or y in (4, 43):
            return (90, 90, 110, 255)
        if y % 6 == 0 and 13 <= x <= 30 and y < 36:
            return (150, 160, 190, 255)
        return (250, 250, 255, 255)
    if (abs(x - 36) <= 2 and 26 <= y <= 44) or (abs(y - 35) <= 2 and 27 <= x <= 45):
        return (30, 150, 50, 255)
    return (0, 0, 0, 0)


def smooth(shape, samples=4):
    """A pixel function of a shape given at any point (x, y in pixels; None outside):
    each pixel the mean of samples x samples points, so that edges are antialiased."""
    def pixel(x, y):
        total = [0.0, 0.0, 0.0, 0.0]
        for i in range(samples):
            for j in range(samples):
                colour = shape(x + (i + 0.5) / samples, y + (j + 0.5) / samples)
                if colour:
                    for k in range(3):
                        total[k] += colour[k] * colour[3] / 255.0
                    total[3] += colour[3]
        n = samples * samples
        alpha = total[3] / n
        if alpha <= 0:
            return (0, 0, 0, 0)
        return tuple(int(round(total[k] * 255.0 / total[3])) for k in range(3)) + (int(round(alpha)),)
    return pixel


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def inside_polygon(px, py, points):
    inside = False
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


def substation(x, y):
    # Two overlapping windings of a transformer: the blue one, then the orange over it.
    for cx, colour in ((10.2, (230, 120, 20, 255)), (5.8, (30, 90, 180, 255))):
        if abs(math.hypot(x - cx, y - 8.0) - 3.9) <= 0.95:
            return colour
    return None


def line(x, y):
    # A lattice transmission tower: two legs to its top, two cross-arms, a brace.
    strokes = [(3.0, 15.5, 8.0, 0.8), (13.0, 15.5, 8.0, 0.8), (2.0, 4.0, 14.0, 4.0), (3.5, 8.0, 12.5, 8.0),
               (5.0, 15.5, 11.0, 8.5), (11.0, 15.5, 5.0, 8.5)]
    for ax, ay, bx, by in strokes:
        if segment_distance(x, y, ax, ay, bx, by) <= 0.7:
            return (60, 72, 90, 255)
    return None


BOLT = [(9.5, 0.5), (2.5, 9.0), (7.0, 9.0), (5.0, 15.5), (13.5, 6.0), (8.8, 6.0), (11.0, 0.5)]


def plant(x, y):
    # A lightning bolt, yellow with a dark edge.
    if not inside_polygon(x, y, BOLT):
        return None
    edge = min(segment_distance(x, y, *a, *b) for a, b in zip(BOLT, BOLT[1:] + BOLT[:1]))
    return (170, 100, 0, 255) if edge <= 0.8 else (255, 196, 30, 255)


def usertemplate(x, y):
    # A sheet with ruled lines and, over its corner, its owner: a head and shoulders.
    if math.hypot(x - 11.5, y - 9.0) <= 2.0:
        return (40, 140, 70, 255)
    if y >= 12.0 and math.hypot(x - 11.5, y - 16.0) <= 4.0:
        return (40, 140, 70, 255)
    if 1.5 <= x <= 11.0 and 0.5 <= y <= 14.5:
        if x <= 2.5 or x >= 10.0 or y <= 1.5 or y >= 13.5:
            return (100, 105, 125, 255)
        if 4.0 <= x <= 8.5 and int(y) in (4, 7, 10):
            return (150, 160, 190, 255)
        return (252, 252, 255, 255)
    return None


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "product", "resource", "toolicon16")
    os.makedirs(folder, exist_ok=True)
    png(os.path.join(folder, "warning.png"), 16, 16, warning)
    bmp(os.path.join(folder, "watermark.bmp"), 161, 280, watermark)
    png(os.path.join(folder, "wizard.png"), 48, 48, wizard)
    for name, shape in (("substation", substation), ("line", line), ("plant", plant),
                        ("usertemplate", usertemplate)):
        png(os.path.join(folder, name + ".png"), 16, 16, smooth(shape))


if __name__ == "__main__":
    main()
