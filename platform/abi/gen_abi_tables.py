#!/usr/bin/env python3
"""Makes the name tables of one platform library from its manifest.

The manifest (manifests/*Manifest.cpp) has one entry function per declaration
of the library's header, each referring to exactly one import. It is compiled
twice, with the mingw-w64 GCC that builds our modules and with clang in MSVC
mode, the compiler family of the real library; the import each entry refers to
gives GCC's name and MSVC's name of one declaration. Out of the pairs come:

  --imports-def  for dlltool: an import library in which GCC code links its own
                 names and imports the MSVC ones ("gcc == msvc"), so a module we
                 build imports exactly what the real library exports;
  --exports-def  for our own layer of that library: it exports its GCC-built
                 functions under the MSVC names ("msvc = gcc"), so our programs
                 and tests cross the same boundary as a real host.

A header change renames both sides at once, so a table can never keep a stale
name; an entry that refers to no import or to more than one stops the build.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

LABEL = re.compile(r"^[0-9a-f]+ <(.*)>:")
ENTRY = re.compile(r"^_?(sdk_entry_\d+)$")
RELOC = re.compile(r"IMAGE_REL_\S+\s+(\S+)")


def imports_by_entry(objdump, obj):
    out = subprocess.run([objdump, "-dr", obj], check=True, capture_output=True, text=True).stdout
    entries, current = {}, None
    for line in out.splitlines():
        m = LABEL.match(line)
        if m:
            # Other functions of the object (inline members emitted out of line)
            # belong to no entry.
            e = ENTRY.match(m.group(1))
            current = e.group(1) if e else None
            if current:
                entries.setdefault(current, [])
            continue
        m = RELOC.search(line)
        if m and current and m.group(1).startswith("__imp_"):
            name = m.group(1)[len("__imp_"):]
            if name not in entries[current]:
                entries[current].append(name)
    return entries


def compile_both(args, workdir):
    common = ["-std=c++17", "-O1", "-c", "-DUNICODE", "-D_UNICODE", "-DWIN32_LEAN_AND_MEAN",
              "-DNOMINMAX", "-D_WIN32_WINNT=0x0601"] + [f"-I{d}" for d in args.include]
    gcc_obj = os.path.join(workdir, "manifest.gcc.o")
    msvc_obj = os.path.join(workdir, "manifest.msvc.o")
    subprocess.run([args.gcc] + common + ["-fno-exceptions", args.manifest, "-o", gcc_obj], check=True)
    msvc = [args.clang, f"--target={args.msvc_target}", "-fno-ms-compatibility", "-fms-extensions",
            "-fno-exceptions", "-fno-rtti", "-isystem", args.mingw_include]
    if args.msvc_target.startswith("i686"):
        msvc.append("-D_X86_")
    subprocess.run(msvc + common + [args.manifest, "-o", msvc_obj], check=True)
    return gcc_obj, msvc_obj


def twins(gcc_name):
    """GCC emits complete-object (C1/D1) and base-object (C2/D2) constructors and
    destructors; without virtual bases MSVC has one function for both."""
    names = [gcc_name]
    for a, b in (("C1E", "C2E"), ("C2E", "C1E"), ("D1E", "D2E"), ("D2E", "D1E")):
        if a in gcc_name:
            names.append(gcc_name.replace(a, b, 1))
    return names


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--manifest", required=True)
    p.add_argument("--dll", required=True)
    p.add_argument("--gcc", required=True)
    p.add_argument("--clang", required=True)
    p.add_argument("--objdump", required=True)
    p.add_argument("--msvc-target", required=True)
    p.add_argument("--mingw-include", required=True)
    p.add_argument("--include", action="append", default=[])
    p.add_argument("--imports-def", required=True)
    p.add_argument("--exports-def", required=True)
    args = p.parse_args()
    x86 = args.msvc_target.startswith("i686")

    with tempfile.TemporaryDirectory() as workdir:
        gcc_obj, msvc_obj = compile_both(args, workdir)
        gcc = imports_by_entry(args.objdump, gcc_obj)
        msvc = imports_by_entry(args.objdump, msvc_obj)

    if set(gcc) != set(msvc):
        sys.exit(f"{args.manifest}: entries differ between the compilers: {sorted(set(gcc) ^ set(msvc))}")
    pairs = []
    for entry in sorted(gcc, key=lambda e: int(e.split("_")[-1])):
        if len(gcc[entry]) != 1 or len(msvc[entry]) != 1:
            sys.exit(f"{args.manifest}: {entry} must refer to exactly one import "
                     f"(GCC: {gcc[entry]}, MSVC: {msvc[entry]})")
        g, m = gcc[entry][0], msvc[entry][0]
        # i686 COFF puts an underscore before every GCC symbol; the tables name
        # symbols without it, as dlltool and ld expect. MSVC's C++ names have none.
        if x86 and g.startswith("_"):
            g = g[1:]
        data = re.match(r"^\?[^@]+@@[0-4]", m) is not None
        for name in twins(g):
            pairs.append((name, m, data))

    with open(args.imports_def, "w") as f:
        f.write(f"; generated from {os.path.basename(args.manifest)}: GCC's names import MSVC's\n")
        f.write(f"LIBRARY {args.dll}\nEXPORTS\n")
        for g, m, data in pairs:
            f.write(f"  {g}{' DATA' if data else ''} == {m}\n")
    with open(args.exports_def, "w") as f:
        f.write(f"; generated from {os.path.basename(args.manifest)}: exports under MSVC's names\n")
        f.write("EXPORTS\n")
        seen = set()
        for g, m, data in pairs:
            if m in seen:
                continue
            seen.add(m)
            f.write(f"  {m} = {g}{' DATA' if data else ''}\n")


if __name__ == "__main__":
    main()
