#!/usr/bin/python3
"""Draws the track-bar thumbs and the direction-indicator arrows as 24-bit BMP files.

Run from this folder: python3 make_trackbar_joypad.py. Writes VRTB_HORI.bmp (9 x 17),
VRTB_VERT.bmp (17 x 9), IMAGESOFF.bmp and IMAGESON.bmp (52 x 13: arrows up, down, left, right).
The arrows use exactly grey (128,128,128) and silver (192,192,192), which the indicator recolours
with its palette, on black, which it keys out.
"""
import struct

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
SILVER = (192, 192, 192)
DARK = (64, 64, 64)


def write_bmp(name, pixels):
    """pixels: rows top first, each a list of (r, g, b)."""
    height = len(pixels)
    width = len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        body += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(body), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(body), 3780, 3780, 0, 0)
    with open(name, 'wb') as f:
        f.write(header + info + body)


def thumb(width, height):
    """A silver knob with a raised edge; the black outline is the key colour (bottom-left pixel)."""
    img = [[SILVER] * width for _ in range(height)]
    for y in range(height):
        for x in range(width):
            if x == 0 or y == 0 or x == width - 1 or y == height - 1:
                img[y][x] = BLACK
            elif x == 1 or y == 1:
                img[y][x] = WHITE
            elif x == width - 2 or y == height - 2:
                img[y][x] = DARK
            elif x == width - 3 or y == height - 3:
                img[y][x] = GREY
    # A groove across the middle marks the knob's centre line.
    if width < height:
        for x in range(2, width - 2):
            img[height // 2 - 1][x] = GREY
            img[height // 2][x] = WHITE
    else:
        for y in range(2, height - 2):
            img[y][width // 2 - 1] = GREY
            img[y][width // 2] = WHITE
    return img


def arrow_up(lit):
    """13 x 13 cell: a triangle pointing up; unlit grey, lit silver with a grey rim."""
    cell = [[BLACK] * 13 for _ in range(13)]
    for y in range(1, 12):
        half = (y - 1) // 2
        for x in range(6 - half, 6 + half + 1):
            rim = x in (6 - half, 6 + half) or y == 11
            cell[y][x] = GREY if (not lit or rim) else SILVER
    return cell


def transform(cell, kind):
    n = len(cell)
    if kind == 'up':
        return [row[:] for row in cell]
    if kind == 'down':
        return [row[:] for row in reversed(cell)]
    if kind == 'left':
        return [[cell[x][y] for x in range(n)] for y in range(n)]
    return [row[::-1] for row in transform(cell, 'left')]


def strip(lit):
    base = arrow_up(lit)
    cells = [transform(base, k) for k in ('up', 'down', 'left', 'right')]
    return [sum((c[y] for c in cells), []) for y in range(13)]


if __name__ == '__main__':
    write_bmp('VRTB_HORI.bmp', thumb(9, 17))
    write_bmp('VRTB_VERT.bmp', thumb(17, 9))
    write_bmp('IMAGESOFF.bmp', strip(False))
    write_bmp('IMAGESON.bmp', strip(True))
