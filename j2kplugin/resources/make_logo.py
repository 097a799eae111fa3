#!/usr/bin/env python3
"""Draws the options dialog's logo, bitmap 148, and writes it as resource
bytes (a 24-bit device-independent bitmap) to logo_bitmap.h beside this
script. The picture is a wavelet pyramid: the image split into quarters,
the top-left quarter split again, four times, over a blue-to-teal ground.

    python3 j2kplugin/resources/make_logo.py
"""
import os
import struct

SIDE = 64
LEVELS = 4


def colour(x, y):
    # Ground: a diagonal blend from deep blue to teal.
    t = (x + y) / (2 * (SIDE - 1))
    ground = (int(20 + 10 * t), int(50 + 120 * t), int(140 + 60 * t))
    # Band borders of each level draw the pyramid in light lines.
    size = SIDE
    for level in range(LEVELS):
        half = size // 2
        if x < size and y < size and (x == half or y == half):
            return (235, 240, 250)
        size = half
    # The coarsest band, the image in miniature, glows orange.
    if x < SIDE >> LEVELS and y < SIDE >> LEVELS:
        return (250, 160, 40)
    return ground


def bitmap():
    stride = (SIDE * 3 + 3) & ~3
    header = struct.pack("<IiiHHIIiiII", 40, SIDE, SIDE, 1, 24, 0, stride * SIDE, 2835, 2835, 0, 0)
    rows = bytearray()
    for y in reversed(range(SIDE)):  # bottom row first
        row = bytearray()
        for x in range(SIDE):
            red, green, blue = colour(x, y)
            row += bytes((blue, green, red))
        row += bytes(stride - len(row))
        rows += row
    return header + bytes(rows)


def main():
    data = bitmap()
    lines = []
    for start in range(0, len(data), 20):
        lines.append("    " + ", ".join(str(b) for b in data[start:start + 20]) + ",")
    text = (
        "// The options dialog's logo, bitmap 148: written by make_logo.py, do not edit.\n"
        "#pragma once\n\n"
        "namespace corvane_resources {\n\n"
        "constexpr unsigned char kLogoBitmap[] = {\n" + "\n".join(lines) + "\n};\n\n"
        "}  // namespace corvane_resources\n")
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "logo_bitmap.h"), "w") as out:
        out.write(text)


if __name__ == "__main__":
    main()
