#!/usr/bin/env python3
"""Writes the toolkit tests' skin package: small pictures with known colours,
the test layouts, and the console skin's own entries, in one ZIP archive.

    make_test_skin.py OUTPUT.zip LAYOUT_DIR CONSOLE_SKIN_DIR
"""
import os
import struct
import sys
import zipfile
import zlib

TIMESTAMP = (2016, 1, 1, 0, 0, 0)


def png(width, height, pixel):
    """A truecolour-with-alpha PNG; pixel(x, y) gives (r, g, b, a)."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def solid(rgba):
    return png(8, 8, lambda x, y: rgba)


def nine(x, y):
    """30 x 30: 10-pixel red corners, green edges, blue middle."""
    edge_x = x < 10 or x >= 20
    edge_y = y < 10 or y >= 20
    if edge_x and edge_y:
        return (255, 0, 0, 255)
    if edge_x or edge_y:
        return (0, 255, 0, 255)
    return (0, 0, 255, 255)


PICTURES = {
    "img/nine.png": png(30, 30, nine),
    "img/normal.png": solid((200, 0, 0, 255)),
    "img/hot.png": solid((0, 200, 0, 255)),
    "img/pushed.png": solid((0, 0, 200, 255)),
    "img/disabled.png": solid((100, 100, 100, 255)),
    "img/half.png": solid((255, 255, 255, 128)),
}


def main(argv):
    if len(argv) != 4:
        raise SystemExit(__doc__)
    output, layouts, console = argv[1:]
    entries = dict(PICTURES)
    for name in sorted(os.listdir(layouts)):
        if name.endswith(".xml"):
            with open(os.path.join(layouts, name), "rb") as f:
                entries[name] = f.read()
    for root, _, files in os.walk(console):
        for name in files:
            if name.endswith((".xml", ".png")):
                path = os.path.join(root, name)
                rel = os.path.relpath(path, console).replace(os.sep, "/")
                if rel.startswith("tools/"):
                    continue
                with open(path, "rb") as f:
                    entries[rel] = f.read()
    tmp = output + ".tmp"
    with zipfile.ZipFile(tmp, "w") as archive:
        for name in sorted(entries):
            info = zipfile.ZipInfo(name, date_time=TIMESTAMP)
            info.compress_type = zipfile.ZIP_STORED if name == "img/half.png" else zipfile.ZIP_DEFLATED
            archive.writestr(info, entries[name])
    os.replace(tmp, output)


if __name__ == "__main__":
    main(sys.argv)
