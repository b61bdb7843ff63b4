#!/usr/bin/env python3
"""Packs the skin entries into the ZIP archive that the module embeds.

    pack_skin.py OUTPUT.zip SKIN_DIR ENTRY...

ENTRY names are relative to SKIN_DIR with "/" as separator and become the
entry names as given. The archive is byte-for-byte reproducible: entries in
sorted order, one fixed timestamp, fixed attributes. The shadow picture is
stored uncompressed (readers must cope with both methods); the rest is
deflated.
"""
import os
import sys
import zipfile

STORED = {"default/shadow_bk.png"}
TIMESTAMP = (2016, 1, 1, 0, 0, 0)


def pack(output, skin_dir, entries):
    tmp = output + ".tmp"
    with zipfile.ZipFile(tmp, "w") as archive:
        for name in sorted(set(entries)):
            if "\\" in name or name.startswith("/"):
                raise SystemExit(f"pack_skin: bad entry name {name!r}")
            with open(os.path.join(skin_dir, *name.split("/")), "rb") as f:
                data = f.read()
            info = zipfile.ZipInfo(name, date_time=TIMESTAMP)
            info.create_system = 0          # MS-DOS attributes, as Windows tools write
            info.external_attr = 0x20       # FILE_ATTRIBUTE_ARCHIVE
            if name in STORED:
                info.compress_type = zipfile.ZIP_STORED
                archive.writestr(info, data)
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                archive.writestr(info, data, compresslevel=9)
    os.replace(tmp, output)


def main(argv):
    if len(argv) < 4:
        raise SystemExit(__doc__)
    pack(argv[1], argv[2], argv[3:])


if __name__ == "__main__":
    main(sys.argv)
