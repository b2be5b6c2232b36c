#!/usr/bin/env python3
"""Draws the wait dialog's twelve animation frames (png/13901..13912: a ring of twelve dots,
the dark one turning clockwise, 32 x 32 with alpha) and the print-log tree's image strip
(bmp/14123: folder, open folder and label, 16 pixels each, magenta as mask colour).
Run by hand: python3 resources/generator/jobs_art.py"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, w, h, pixels):
    raw = b"".join(b"\0" + bytes(c for px in pixels[y * w:(y + 1) * w] for c in px)
                   for y in range(h))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def frame(i):
    w = h = 32
    px = [(0, 0, 0, 0)] * (w * h)
    for d in range(12):
        cx = 16 + 11 * math.sin(d * math.pi / 6)
        cy = 16 - 11 * math.cos(d * math.pi / 6)
        age = (i - d) % 12
        shade = min(60 + age * 15, 215)
        colour = (shade, shade, min(shade + 25, 255))
        for y in range(h):
            for x in range(w):
                dist = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                a = max(0.0, min(1.0, 3.0 - dist))  # radius 2.5, soft edge
                if a > 0:
                    px[y * w + x] = colour + (int(a * 255),)
    return px


def tree_strip():
    w, h = 48, 16
    magenta = (255, 0, 255, 255)
    px = [magenta] * (w * h)

    def rect(x0, y0, x1, y1, fill, edge):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                px[y * w + x] = edge if border else fill

    gold, dark, light = (232, 184, 74, 255), (154, 116, 32, 255), (244, 210, 122, 255)
    rect(1, 2, 6, 4, gold, dark)      # folder tab
    rect(1, 4, 14, 13, gold, dark)    # folder
    rect(17, 2, 22, 4, light, dark)   # open folder tab
    rect(17, 4, 30, 13, light, dark)  # open folder
    rect(19, 7, 31, 13, gold, dark)
    blue, white = (64, 96, 138, 255), (255, 255, 255, 255)
    rect(35, 1, 45, 14, white, blue)  # label sheet with text lines
    for y, x1 in ((4, 43), (7, 43), (10, 40)):
        for x in range(37, x1 + 1):
            px[y * w + x] = blue
    return px


if __name__ == "__main__":
    root = os.path.dirname(HERE)
    for i in range(12):
        write_png(os.path.join(root, "png", "%d.png" % (13901 + i)), 32, 32, frame(i))
    write_png(os.path.join(root, "bmp", "14123.png"), 48, 16, tree_strip())
