#!/usr/bin/env python3
"""Draws the images the product ships below resource/toolicon16/ (run once; the
results are kept in the repository):

  warning.png    16 x 16   the warning sign shown next to notes on wizard pages
  watermark.bmp  161 x 280 the picture on the left of the finish page (107 x 172
                           dialog units at the fixed base units 6 x 13)
  wizard.png     48 x 48   the title image of the wizard pages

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


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "product", "resource", "toolicon16")
    os.makedirs(folder, exist_ok=True)
    png(os.path.join(folder, "warning.png"), 16, 16, warning)
    bmp(os.path.join(folder, "watermark.bmp"), 161, 280, watermark)
    png(os.path.join(folder, "wizard.png"), 48, 48, wizard)


if __name__ == "__main__":
    main()
