#!/usr/bin/env python3
"""Makes the export table of a module that re-exports interface classes.

A module built with the platform's compiler that declares an interface class
__declspec(dllexport) exports its implicit members and its virtual table under
MSVC's names. The header is compiled with clang in MSVC mode and the class
exported; its object names every such export (.drectve) and gives the table's
length (the compiler's layout dump). Out of that come:

  --def     the module's .def: the lines of --base-def, then one line per
            export of the classes, "msvc_name = our_function", where our
            functions (written for GCC, in the MSVC shape) are named
              <Class>_DefaultConstruct, <Class>_CopyConstruct,
              <Class>_VirtualTable (data), InterfaceCopyAssign (one for all);
  --layout  a header with the number of table entries of each class, so our
            tables have exactly the host's length.

Move members, which a newer compiler adds, are left out: the module exports
the default constructor, copy constructor, copy assignment and table.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

EXPORT = re.compile(r'/EXPORT:"?([^",\s]+)"?(,DATA)?')
TABLE = re.compile(r"^VFTable for '([^']+)' \((\d+) entries\)")


def drectve_text(objdump, obj):
    """The linker directives of an object, as text."""
    out = subprocess.run([objdump, "-s", "-j", ".drectve", obj], check=True, capture_output=True,
                         text=True).stdout
    data = bytearray()
    for line in out.splitlines():
        m = re.match(r"^ [0-9a-f]{4,} ((?:[0-9a-f]{2,8} ?){1,4})", line)
        if m:
            data += bytes.fromhex(m.group(1).replace(" ", ""))
    return data.decode("latin-1")


def classify(undname, name, cls):
    text = subprocess.run([undname, name], check=True, capture_output=True, text=True).stdout
    text = text.strip().splitlines()[-1]
    if text == f"const {cls}::`vftable'":
        return "VirtualTable"
    if re.search(rf"\b{cls}::{cls}\(void\)$", text):
        return "DefaultConstruct"
    if re.search(rf"\b{cls}::{cls}\(class {cls} const &\)$", text):
        return "CopyConstruct"
    if re.search(rf"\b{cls}::operator=\(class {cls} const &\)$", text):
        return "CopyAssign"
    return None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--header", required=True)
    p.add_argument("--define", required=True, help="the macro that makes the classes dllexport")
    p.add_argument("--class", dest="classes", action="append", required=True)
    p.add_argument("--include", action="append", default=[])
    p.add_argument("--clang", required=True)
    p.add_argument("--objdump", required=True)
    p.add_argument("--undname", required=True)
    p.add_argument("--msvc-target", required=True)
    p.add_argument("--mingw-include", required=True)
    p.add_argument("--base-def", required=True)
    p.add_argument("--def", dest="def_out", required=True)
    p.add_argument("--layout", required=True)
    args = p.parse_args()

    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, "classes.cpp")
        obj = os.path.join(work, "classes.obj")
        with open(src, "w") as f:
            f.write(f'#include "{args.header}"\n')
        cmd = [args.clang, f"--target={args.msvc_target}", "-fno-ms-compatibility", "-fms-extensions",
               "-fno-exceptions", "-fno-rtti", "-isystem", args.mingw_include, "-DUNICODE", "-D_UNICODE",
               f"-D{args.define}", "-c", src, "-o", obj, "-Xclang", "-fdump-vtable-layouts"]
        if args.msvc_target.startswith("i686"):
            cmd.append("-D_X86_")
        cmd += [f"-I{d}" for d in args.include]
        layout_dump = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
        directives = drectve_text(args.objdump, obj)

    slots = {}
    for line in layout_dump.splitlines():
        m = TABLE.match(line)
        if m:
            slots[m.group(1)] = int(m.group(2))
    exports = []
    for name, data in EXPORT.findall(directives):
        for cls in args.classes:
            kind = classify(args.undname, name, cls)
            if kind:
                exports.append((name, kind, cls, bool(data)))
    for cls in args.classes:
        kinds = sorted(k for _, k, c, _ in exports if c == cls)
        if kinds != ["CopyAssign", "CopyConstruct", "DefaultConstruct", "VirtualTable"] or cls not in slots:
            sys.exit(f"{args.header}: {cls}: expected its constructors, assignment and table, found {kinds}")

    with open(args.base_def) as f:
        base = f.read().rstrip("\n")
    with open(args.def_out, "w") as f:
        f.write(base + "\n")
        f.write(f"; generated from {os.path.basename(args.header)}: the interface classes under MSVC's names\n")
        for name, kind, cls, data in exports:
            ours = "InterfaceCopyAssign" if kind == "CopyAssign" else f"{cls}_{kind}"
            f.write(f"    {name} = {ours}{' DATA' if kind == 'VirtualTable' else ''}\n")
    with open(args.layout, "w") as f:
        f.write(f"// Generated from {os.path.basename(args.header)}: entries of each class's virtual table.\n")
        f.write("#pragma once\n")
        for cls in args.classes:
            f.write(f"constexpr int k{cls}TableEntries = {slots[cls]};\n")


if __name__ == "__main__":
    main()
