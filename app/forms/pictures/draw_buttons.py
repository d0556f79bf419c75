#!/usr/bin/env python3
"""Draws the main window's pictures and puts them into its form description.

Run from anywhere: python3 draw_buttons.py. Writes one BMP per picture beside this script: the
glass-button pictures (24 x 24, 32-bit with alpha, dim red on clear for night use), the keypads' key
background (45 x 45) and the level sliders' thumbs (bitmap list). Then it replaces the matching
"<object>.<property>.Data = {...}" blocks of ../Main.form: glass-button pictures hold the file's
bytes, a bitmap its length first, the bitmap list a signature, a count and each bitmap.
"""
import math
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FORM = os.path.join(HERE, "..", "Main.form")
SIZE = 24

RED = (200, 40, 30)
DIM = (110, 30, 25)
GREY = (90, 90, 90)


class Canvas:
    def __init__(self, width=SIZE, height=SIZE, fill=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = [[fill] * width for _ in range(height)]

    def dot(self, x, y, colour, alpha=255):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = (*colour, alpha)

    def disc(self, cx, cy, r, colour):
        # Anti-aliased edge: coverage from four samples per pixel.
        for y in range(self.h):
            for x in range(self.w):
                inside = sum(
                    (x + dx - cx) ** 2 + (y + dy - cy) ** 2 <= r * r
                    for dx in (0.25, 0.75)
                    for dy in (0.25, 0.75)
                )
                if inside:
                    self.dot(x, y, colour, inside * 255 // 4)

    def ring(self, cx, cy, r, width, colour):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if abs(d - r) <= width / 2:
                    self.dot(x, y, colour)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.dot(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)

    def bmp(self):
        # BITMAPV4HEADER with bit fields, so readers take the fourth byte as alpha; rows bottom-up.
        pixels = b"".join(
            bytes((b, g, r, a)) for row in reversed(self.px) for (r, g, b, a) in row
        )
        header = struct.pack(
            "<IiiHHIIiiII", 108, self.w, self.h, 1, 32, 3, len(pixels), 3780, 3780, 0, 0
        )
        masks = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
        colour_space = b"sRGB"[::-1] + bytes(36) + bytes(12)
        info = header + masks + colour_space
        offset = 14 + len(info)
        return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + pixels

    def bmp24(self):
        # Plain 24-bit BMP, rows bottom-up and padded to four bytes.
        pad = (4 - self.w * 3 % 4) % 4
        rows = [
            b"".join(bytes((b, g, r)) for (r, g, b, _) in row) + bytes(pad) for row in reversed(self.px)
        ]
        pixels = b"".join(rows)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(pixels), 3780, 3780, 0, 0)
        return b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) + info + pixels


def key_background():
    # A dark key face with a dim rim, lit a little from the top.
    c = Canvas(45, 45, (18, 18, 18, 255))
    for y in range(45):
        for x in range(45):
            edge = min(x, y, 44 - x, 44 - y)
            if edge == 0:
                c.dot(x, y, (70, 25, 20))
            elif edge == 1:
                c.dot(x, y, (40, 16, 14))
            else:
                v = 30 - y // 3
                c.dot(x, y, (v, v, v))
    return c


def level_thumb(face):
    # A vertical slider's thumb: 19 x 11, a face colour inside a red rim.
    c = Canvas(19, 11, (0, 0, 0, 255))
    for y in range(11):
        for x in range(19):
            edge = min(x, y, 18 - x, 10 - y)
            c.dot(x, y, (120, 30, 25) if edge == 0 else face)
    c.line(3, 5, 15, 5, (150, 40, 30))
    return c


def record(colour):
    c = Canvas()
    c.disc(12, 12, 8, colour)
    return c


def recording():
    c = Canvas()
    c.rect(6, 6, 18, 18, RED)
    return c


def count():
    c = Canvas()  # a clock face
    c.ring(12, 12, 9, 2, RED)
    c.line(12, 12, 12, 6, RED)
    c.line(12, 12, 16, 14, RED)
    return c


def levels():
    c = Canvas()  # black-to-white wedge
    for x in range(4, 20):
        shade = 40 + (x - 4) * 12
        c.rect(x, 20 - (x - 4), x + 1, 21, (shade, shade // 4, shade // 4))
    return c


def balance():
    c = Canvas()  # three bars
    for i, (h, colour) in enumerate([(14, (200, 40, 30)), (10, (40, 150, 40)), (16, (50, 60, 200))]):
        c.rect(4 + i * 6, 20 - h, 8 + i * 6, 20, colour)
    return c


def sun():
    c = Canvas()
    c.disc(12, 12, 5, RED)
    for k in range(8):
        a = k * math.pi / 4
        c.line(round(12 + 7 * math.cos(a)), round(12 + 7 * math.sin(a)),
               round(12 + 10 * math.cos(a)), round(12 + 10 * math.sin(a)), RED)
    return c


def scope():
    c = Canvas()  # four direction arrows
    for (x0, y0, dx, dy) in [(12, 2, 0, 1), (12, 21, 0, -1), (2, 12, 1, 0), (21, 12, -1, 0)]:
        for i in range(5):
            for j in range(-i, i + 1):
                c.dot(x0 + dx * i + dy * j, y0 + dy * i + dx * j, RED)
    c.disc(12, 12, 2, DIM)
    return c


def ruler():
    c = Canvas()
    c.line(3, 18, 20, 5, RED)
    c.line(3, 19, 20, 6, RED)
    for i in range(0, 18, 4):
        c.line(3 + i, 18 - round(i * 13 / 17), 3 + i - 2, 18 - round(i * 13 / 17) - 3, RED)
    return c


def keypad():
    c = Canvas()  # 3 x 3 keys
    for row in range(3):
        for col in range(3):
            c.rect(4 + col * 6, 4 + row * 6, 8 + col * 6, 8 + row * 6, RED)
    return c


PICTURES = {
    "butCapture.Picture": record(RED),
    "butCapture.PictureDown": recording(),
    "butCapture.PictureDisabled": record(GREY),
    "Count.Picture": count(),
    "BWPButton.Picture": levels(),
    "CBButton.Picture": balance(),
    "solar.Picture": sun(),
    "Scope.Picture": scope(),
    "Measure.Picture": ruler(),
    "AdvGlassButton4.Picture": keypad(),
    "AdvGlassButton5.Picture": keypad(),
    "AdvGlassButton6.Picture": keypad(),
    "AdvGlassButton7.Picture": keypad(),
    "AdvGlassButton8.Picture": keypad(),
}


BITMAPS = {
    "KEY1.Look.ButtonBkg": key_background(),
    "KEY2.Look.ButtonBkg": key_background(),
    "KEY3.Look.ButtonBkg": key_background(),
    "KEY4.Look.ButtonBkg": key_background(),
    "KEY5.Look.ButtonBkg": key_background(),
}

BITMAP_LISTS = {
    # Index 0 the black level's thumb, 1 the white level's.
    "VrBitmapList1.Bitmaps": [level_thumb((25, 25, 25)), level_thumb((110, 110, 110))],
}


def hex_block(data, indent):
    lines = [data[i:i + 32].hex().upper() for i in range(0, len(data), 32)]
    return "{\n" + "\n".join(indent + "  " + line for line in lines) + "}"


def embed(form, key, data):
    """Replaces or adds "<prop>.Data = {...}" (or "<prop> = {...}" for a bare binary property)."""
    obj_name, prop = key.split(".", 1)
    obj = re.search(r"\n( *)object " + re.escape(obj_name) + r": .*?\n\1end\n", form, re.S)
    if not obj:
        return form
    body = obj.group(0)
    indent = obj.group(1) + "  "
    name = prop if prop.endswith("Bitmaps") else prop + ".Data"
    pattern = re.compile(r"\n" + indent + re.escape(name) + r" = \{.*?\}", re.S)
    replacement = "\n" + indent + name + " = " + hex_block(data, indent)
    if pattern.search(body):
        body = pattern.sub(lambda _: replacement, body, count=1)
    else:
        # Properties come before any child object.
        child = re.search(r"\n" + indent + "object ", body)
        at = child.start() if child else body.rindex("\n" + indent[:-2] + "end\n")
        body = body[:at] + replacement + body[at:]
    return form[: obj.start()] + body + form[obj.end():]


def main():
    with open(FORM, encoding="latin-1") as f:
        form = f.read()
    for key, canvas in PICTURES.items():
        data = canvas.bmp()
        with open(os.path.join(HERE, key.replace(".", "_") + ".bmp"), "wb") as f:
            f.write(data)
        form = embed(form, key, data)
    for key, canvas in BITMAPS.items():
        data = canvas.bmp24()
        with open(os.path.join(HERE, "keypad_key.bmp"), "wb") as f:
            f.write(data)
        form = embed(form, key, struct.pack("<I", len(data)) + data)
    for key, canvases in BITMAP_LISTS.items():
        data = b"bT5\0" + struct.pack("<I", len(canvases))
        for i, canvas in enumerate(canvases):
            bmp = canvas.bmp24()
            with open(os.path.join(HERE, f"level_thumb_{i}.bmp"), "wb") as f:
                f.write(bmp)
            data += struct.pack("<I", len(bmp)) + bmp
        form = embed(form, key, data)
    with open(FORM, "w", encoding="latin-1") as f:
        f.write(form)


if __name__ == "__main__":
    main()
