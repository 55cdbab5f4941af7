#!/usr/bin/env python3
"""Writes app_icon.ico: one 32 x 32 image, a white "V" on a rounded blue square.

Plain Python so the icon can be remade anywhere: python3 make_icon.py
"""
import struct
from pathlib import Path

SIZE = 32
BLUE = (0xD4, 0x78, 0x00)  # BGR of 0x0078D4
WHITE = (0xFF, 0xFF, 0xFF)


def inside_rounded_square(x, y, radius=6):
    lo, hi = 1, SIZE - 2
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def on_v(x, y, half_width=2.2):
    # Two strokes from the top corners (7, 7) and (24, 7) down to (15.5, 25).
    if not (7 <= y <= 25):
        return False
    t = (y - 7) / 18.0
    left = 7 + t * 8.5
    right = 24 - t * 8.5
    return abs(x - left) <= half_width or abs(x - right) <= half_width


def pixel(x, y):
    """BGRA of the pixel at (x, y), y from the top."""
    if not inside_rounded_square(x, y):
        return (0, 0, 0, 0)
    colour = WHITE if on_v(x, y) else BLUE
    return (*colour, 0xFF)


def icon_bytes():
    # Icon images are bottom-up DIBs with a doubled height (colour plus AND mask).
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for y in range(SIZE - 1, -1, -1):
        for x in range(SIZE):
            colour += bytes(pixel(x, y))
    mask_row = (SIZE + 31) // 32 * 4
    mask = bytearray()
    for y in range(SIZE - 1, -1, -1):
        row = bytearray(mask_row)
        for x in range(SIZE):
            if pixel(x, y)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    Path(__file__).with_name("app_icon.ico").write_bytes(icon_bytes())
