#!/usr/bin/env python3
"""Draws the colour selector's pictures: OFFSPECTRUM.bmp (128 x 128, 24 bits: hues across, from
full colour at the top through the pure hue to grey at the bottom) and KRV_OFFCUR1.cur (a 32 x 32
monochrome pipette cursor with its hot spot at (1, 30))."""
import colorsys
import struct


def spectrum(path):
    w = h = 128
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            hue = x / w
            if y < 64:  # from white to the full hue
                light, sat = 1.0 - 0.5 * y / 63, 1.0
            else:  # from the full hue to a dark grey
                light, sat = 0.5 - 0.4 * (y - 64) / 63, 1.0 - 0.8 * (y - 64) / 63
            r, g, b = colorsys.hls_to_rgb(hue, light, sat)
            row += bytes((round(b * 255), round(g * 255), round(r * 255)))
        rows.append(row)
    data = b"".join(reversed(rows))  # bottom-up
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, "wb").write(header + info + data)


def cursor(path):
    size = 32
    # The pipette: a diagonal tube from the hot spot (1, 30) up to a bulb at the top right.
    black = set()
    for i in range(22):
        x, y = 2 + i, 29 - i
        for dx, dy in ((0, 0), (1, 0), (0, -1), (1, -1)):
            black.add((x + dx, y + dy))
    for y in range(2, 10):
        for x in range(22, 30):
            if (x - 26) ** 2 + (y - 6) ** 2 <= 12:
                black.add((x, y))
    black.add((1, 30))
    # AND mask: 0 where the cursor draws; XOR mask: 0 (black) there too.
    xor_rows, and_rows = [], []
    for y in range(size):
        xor_bits, and_bits = 0, 0
        for x in range(size):
            if (x, y) not in black:
                and_bits |= 1 << (31 - x)
        xor_rows.append(struct.pack(">I", xor_bits))
        and_rows.append(struct.pack(">I", and_bits))
    palette = struct.pack("<II", 0x000000, 0xFFFFFF)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    image = info + palette + b"".join(reversed(xor_rows)) + b"".join(reversed(and_rows))
    directory = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", size, size, 2, 0, 1, 30, len(image), 22)
    open(path, "wb").write(directory + image)


if __name__ == "__main__":
    spectrum("OFFSPECTRUM.bmp")
    cursor("KRV_OFFCUR1.cur")
