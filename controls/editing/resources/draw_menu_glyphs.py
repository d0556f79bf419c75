#!/usr/bin/env python3
"""Draws the monochrome menu glyphs (submenu arrow, check mark, radio dot) as 1-bit BMP files.

Black pixels are the glyph (drawn in the text colour), white ones are left out.
Run from this folder: python3 draw_menu_glyphs.py
"""
import struct

GLYPHS = {
    # 3 x 6: a right-pointing arrow
    "ADVSUBMENUITEM": [
        "#..",
        "##.",
        "###",
        "###",
        "##.",
        "#..",
    ],
    # 7 x 7: a check mark
    "ADVCHECKITEM": [
        "......#",
        ".....##",
        "#...###",
        "##.###.",
        "#####..",
        ".###...",
        "..#....",
    ],
    # 5 x 5: a round dot
    "ADVRADIOITEM": [
        ".###.",
        "#####",
        "#####",
        "#####",
        ".###.",
    ],
}


def bmp_1bit(rows):
    height = len(rows)
    width = len(rows[0])
    stride = ((width + 31) // 32) * 4
    pixels = b""
    for row in reversed(rows):  # bottom-up
        bits = 0
        line = bytearray(stride)
        for x, ch in enumerate(row):
            white = ch != "#"
            if white:
                line[x // 8] |= 0x80 >> (x % 8)
        pixels += bytes(line)
    palette = struct.pack("<BBBB", 0, 0, 0, 0) + struct.pack("<BBBB", 255, 255, 255, 0)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(pixels), 2835, 2835, 2, 0)
    return header + info + palette + pixels


if __name__ == "__main__":
    for name, rows in GLYPHS.items():
        with open(name + ".bmp", "wb") as f:
            f.write(bmp_1bit(rows))
