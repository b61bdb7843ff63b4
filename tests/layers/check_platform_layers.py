#!/usr/bin/env python3
"""The platform layers sit below the product: nothing under platform/ may
include a header of the product's folders or name them in its build.

Prints each offending line and exits 1; exits 0 when there is none.

    check_platform_layers.py SOURCE_ROOT
"""
import os
import re
import sys

PRODUCT = ("plugin", "source", "api", "link", "session", "console")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCES = (".h", ".hpp", ".c", ".cpp", ".rc", ".def")


def files_under(top, suffixes):
    for folder, _, names in os.walk(top):
        for name in names:
            if name.endswith(suffixes) or name == "CMakeLists.txt":
                yield os.path.join(folder, name)


def main():
    root = os.path.abspath(sys.argv[1])
    platform = os.path.join(root, "platform")
    # Every header of the product, by name and by its path inside its folder,
    # so that both "SkinPackage.h" and "console/SkinPackage.h" are caught.
    product_headers = {}
    for folder in PRODUCT:
        for path in files_under(os.path.join(root, folder), (".h", ".hpp")):
            if os.path.basename(path) == "CMakeLists.txt":
                continue
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            product_headers.setdefault(os.path.basename(path), rel)
            product_headers[rel] = rel
    platform_headers = {os.path.basename(p) for p in files_under(platform, (".h", ".hpp"))
                        if os.path.basename(p) != "CMakeLists.txt"}
    # The build may not reach into the product's folders or link its libraries.
    build_ref = re.compile(r"\$\{CMAKE_SOURCE_DIR\}/(%s)\b|\bvelaro_(api|api_core|session|source|console|"
                           r"console_package|module_core|link|link_codes)\b" % "|".join(PRODUCT))

    faults = []
    for path in sorted(files_under(platform, SOURCES)):
        rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                if path.endswith("CMakeLists.txt"):
                    code = line.split("#", 1)[0]
                    if build_ref.search(code):
                        faults.append("%s:%d: names a product folder or library: %s" % (rel, number, line.strip()))
                    continue
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                base = name.rsplit("/", 1)[-1]
                hit = product_headers.get(name)
                if hit is None and "/" not in name and base not in platform_headers:
                    hit = product_headers.get(base)
                if hit:
                    faults.append("%s:%d: includes %s, a header of %s" % (rel, number, name, hit))
    for fault in faults:
        print(fault)
    if faults:
        print("platform/ includes or links the product above it (%d places)" % len(faults))
        return 1
    print("platform/ depends on nothing above it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
