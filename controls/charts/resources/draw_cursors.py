#!/usr/bin/env python3
"""Draws the chart's mouse cursors (32 x 32 .cur files): a hand for panning and three magnifiers
for zooming (window, drag, window keeping the directions).

Run from anywhere: python3 draw_cursors.py  (writes the files beside this script).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 32

# "#" black, "." white, anything else transparent.
HAND = [
    "           ##                   ",
    "       ## #..###                ",
    "      #..##..#..#               ",
    "      #..##..#..# #             ",
    "       #..#..#..##.#            ",
    "       #..#..#..#..#            ",
    "    ##  #.......#..#            ",
    "   #..# #..........#            ",
    "   #...##.........#             ",
    "    #..#..........#             ",
    "     #...........#              ",
    "     #...........#              ",
    "      #..........#              ",
    "      #.........#               ",
    "       #........#               ",
    "        #......#                ",
    "        #......#                ",
    "        ########                ",
]


def magnifier(inner):
    """A lens with a handle; inner(x, y) may mark extra pixels inside the lens (dx, dy from centre)."""
    rows = [[" "] * SIZE for _ in range(SIZE)]
    cx, cy, r = 11, 11, 9
    for y in range(SIZE):
        for x in range(SIZE):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if (r - 1) ** 2 <= d2 <= (r + 1) ** 2:
                rows[y][x] = "#"
            elif d2 < (r - 1) ** 2:
                rows[y][x] = inner(x - cx, y - cy)
    # Handle towards the bottom right.
    for i in range(9):
        for w in range(-1, 2):
            x, y = 18 + i + w, 18 + i
            if 0 <= x < SIZE and 0 <= y < SIZE:
                rows[y][x] = "#"
    return ["".join(r) for r in rows]


def window_inside(dx, dy):
    if (abs(dx) == 4 and abs(dy) <= 3) or (abs(dy) == 3 and abs(dx) <= 4):
        return "#"
    return "."


def drag_inside(dx, dy):
    # An up and a down arrow.
    if dx == 0 and abs(dy) <= 5:
        return "#"
    if abs(dy) >= 3 and abs(dx) <= 5 - abs(dy) + 2 and abs(dx) <= 2:
        return "#"
    return "."


def window_pos_inside(dx, dy):
    if window_inside(dx, dy) == "#":
        return "#"
    if (dx == 0 and abs(dy) <= 1) or (dy == 0 and abs(dx) <= 1):
        return "#"
    return "."


def write_cursor(path, rows, hot):
    xor = bytearray()
    mask = bytearray()
    for y in range(SIZE - 1, -1, -1):
        line = rows[y] if y < len(rows) else ""
        bits = 0
        for x in range(SIZE):
            ch = line[x] if x < len(line) else " "
            xor += bytes((0, 0, 0, 255)) if ch == "#" else bytes((255, 255, 255, 255)) if ch == "." else bytes(4)
            bits = (bits << 1) | (0 if ch in "#." else 1)
            if x % 8 == 7:
                mask.append(bits)
                bits = 0
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


if __name__ == "__main__":
    write_cursor(os.path.join(HERE, "CURHAND.cur"), HAND, (10, 8))
    write_cursor(os.path.join(HERE, "CURZOOMW.cur"), magnifier(window_inside), (11, 11))
    write_cursor(os.path.join(HERE, "CURZOOMD.cur"), magnifier(drag_inside), (11, 11))
    write_cursor(os.path.join(HERE, "CURZOOMP.cur"), magnifier(window_pos_inside), (11, 11))
