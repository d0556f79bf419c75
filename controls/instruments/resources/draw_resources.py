#!/usr/bin/env python3
"""Draws the pictures of the instrument controls: the counter's digit strip and the hand cursor.

Run from anywhere: python3 draw_resources.py  (writes the files beside this script).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Digits on a 7 x 11 grid, drawn into 9 x 13 cells with one pixel of margin.
GLYPHS = {
    0: [" ##### ", "##   ##", "##   ##", "##  ###", "## # ##", "## # ##", "### ###", "##   ##", "##   ##", "##   ##", " ##### "],
    1: ["   ##  ", "  ###  ", " ####  ", "   ##  ", "   ##  ", "   ##  ", "   ##  ", "   ##  ", "   ##  ", "   ##  ", " ######"],
    2: [" ##### ", "##   ##", "     ##", "     ##", "    ## ", "   ##  ", "  ##   ", " ##    ", "##     ", "##     ", "#######"],
    3: [" ##### ", "##   ##", "     ##", "     ##", "  #### ", "     ##", "     ##", "     ##", "     ##", "##   ##", " ##### "],
    4: ["    ## ", "   ### ", "  #### ", " ## ## ", "##  ## ", "##  ## ", "#######", "    ## ", "    ## ", "    ## ", "    ## "],
    5: ["#######", "##     ", "##     ", "##     ", "###### ", "     ##", "     ##", "     ##", "     ##", "##   ##", " ##### "],
    6: [" ##### ", "##   ##", "##     ", "##     ", "###### ", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", " ##### "],
    7: ["#######", "     ##", "     ##", "    ## ", "    ## ", "   ##  ", "   ##  ", "  ##   ", "  ##   ", "  ##   ", "  ##   "],
    8: [" ##### ", "##   ##", "##   ##", "##   ##", " ##### ", "##   ##", "##   ##", "##   ##", "##   ##", "##   ##", " ##### "],
    9: [" ##### ", "##   ##", "##   ##", "##   ##", "##   ##", " ######", "     ##", "     ##", "     ##", "##   ##", " ##### "],
}

CELL_W, CELL_H = 9, 13
BACK = (0, 0, 0)          # cell background (R, G, B)
INK = (0, 255, 0)         # lit digit pixels
DIM = (0, 48, 0)          # faint "8" behind each digit, like an unlit display


def write_bmp24(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b), y = 0 the top row; rows stored bottom-up, padded to 4 bytes."""
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def counter_pixel(x, y):
    digit, cx = divmod(x, CELL_W)
    gx, gy = cx - 1, y - 1
    if 0 <= gx < 7 and 0 <= gy < 11:
        if GLYPHS[digit][gy][gx] == "#":
            return INK
        if GLYPHS[8][gy][gx] == "#":
            return DIM
    return BACK


# A pointing hand, 32 x 32, hot spot at the finger tip.
HAND = [
    "      ##                        ",
    "     #..#                       ",
    "     #..#                       ",
    "     #..#                       ",
    "     #..#                       ",
    "     #..###                     ",
    "     #..#..###                  ",
    "     #..#..#..##                ",
    "     #..#..#..#.#               ",
    " ### #..#..#..#..#              ",
    " #..##........#..#              ",
    " #...#...........#              ",
    "  #..............#              ",
    "   #.............#              ",
    "   #.............#              ",
    "    #...........#               ",
    "    #...........#               ",
    "     #.........#                ",
    "     #.........#                ",
    "     ###########                ",
]
HOT_X, HOT_Y = 6, 0


def write_cursor(path):
    size = 32
    # 32-bit colour bitmap (bottom-up), then a 1-bit AND mask (bottom-up); height doubled in the header.
    xor = bytearray()
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        line = HAND[y] if y < len(HAND) else ""
        bits = 0
        mrow = bytearray()
        for x in range(size):
            ch = line[x] if x < len(line) else " "
            if ch == "#":
                xor += bytes((0, 0, 0, 255))
            elif ch == ".":
                xor += bytes((255, 255, 255, 255))
            else:
                xor += bytes((0, 0, 0, 0))
            bits = (bits << 1) | (1 if ch == " " else 0)
            if x % 8 == 7:
                mrow.append(bits)
                bits = 0
        mask += mrow
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, HOT_X, HOT_Y, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


if __name__ == "__main__":
    write_bmp24(os.path.join(HERE, "BMCOUNTER.bmp"), CELL_W * 10, CELL_H, counter_pixel)
    write_cursor(os.path.join(HERE, "VRCURSORHANDPOINT.cur"))
