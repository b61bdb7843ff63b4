#!/usr/bin/env python3
"""Writes a skin archive whose placeholder picture makes placement visible.

default/bk_default.png is 64 x 64, opaque red, with a green column at x = 12,
a blue column at x = 51, a yellow row at y = 12 and a cyan row at y = 51: the
first and last columns and rows that stay visible when a 40 x 40 box cuts the
picture equally on both sides.
"""
import struct
import sys
import zipfile
import zlib

SIZE = 64
COLOURS = {"red": (255, 0, 0, 255), "green": (0, 255, 0, 255), "blue": (0, 0, 255, 255),
           "yellow": (255, 255, 0, 255), "cyan": (0, 255, 255, 255)}


def pixel(x, y):
    if x == 12:
        return COLOURS["green"]
    if x == 51:
        return COLOURS["blue"]
    if y == 12:
        return COLOURS["yellow"]
    if y == 51:
        return COLOURS["cyan"]
    return COLOURS["red"]


def png(width, height, pixel_at):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel_at(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def main(out_path):
    with zipfile.ZipFile(out_path, "w") as archive:
        info = zipfile.ZipInfo("default/bk_default.png", date_time=(2026, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, png(SIZE, SIZE, pixel))


if __name__ == "__main__":
    main(sys.argv[1])
