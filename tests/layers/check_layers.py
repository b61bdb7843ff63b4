#!/usr/bin/env python3
"""The folders of the tree depend only downward. From the bottom:

    platform/                      the layers of the platforms we run on
    module/                        the module's state, names, host holders, text, log
    api/                           the web service's requests
    link/                          what the session, the source and the console agree on
    session/  console/             side by side: the console knows the session only
                                   through its link, and of api/ only the record it lists
    source/                        makes the session and the console and joins them
    plugin/                        the entry point and the exports; nothing includes it

A file may include a header of its own folder, of the platform layers, or of a
folder below its own; the build of a folder may link only the libraries of the
folders below it. A folder's headers serve other folders only where they sit
in its include/ folder, except in link/, session/ and source/, whose every header
serves the folders above. Outside the product (host/, service/, tests/, fuzz/)
nothing may include plugin/.

Prints each offending line and exits 1; exits 0 when there is none.

    check_layers.py SOURCE_ROOT
"""
import os
import re
import sys

# Each folder with the folders below it that it may use; a folder given with a
# set of names may be used for those headers only.
LAYERS = {
    "platform": {},
    "module": {},
    "api": {"module": None},
    "link": {"module": None, "api": None},
    "session": {"module": None, "api": None, "link": None},
    "console": {"module": None, "link": None, "api": {"ApplicantRecord.h"}},
    "source": {"module": None, "api": None, "link": None, "session": None, "console": None},
    "plugin": {"module": None, "api": None, "link": None, "session": None, "console": None, "source": None},
}
# Every header of these folders serves the folders above, not only include/.
WHOLLY_PUBLIC = ("link", "session", "source")
# Outside the layers: may use every folder's public headers except plugin/'s.
OUTSIDE = ("host", "service", "tests", "fuzz")
NOBODY_INCLUDES = "plugin"

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCES = (".h", ".hpp", ".c", ".cpp", ".rc", ".def")
HEADERS = (".h", ".hpp")
LIBRARY = re.compile(r"^\s*add_library\s*\(\s*([A-Za-z0-9_]+)")
PATH_REF = re.compile(r"\$\{CMAKE_SOURCE_DIR\}/([A-Za-z0-9_]+)")
WORD = re.compile(r"(?<![/\w])[A-Za-z0-9_]+(?![/\w])")  # a name, not a piece of a path


def files_under(top, suffixes):
    for folder, dirs, names in os.walk(top):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(suffixes) or name == "CMakeLists.txt":
                yield os.path.join(folder, name)


def rel_of(root, path):
    return os.path.relpath(path, root).replace(os.sep, "/")


class Tree:
    def __init__(self, root):
        self.root = root
        # folder -> {basename: [relative paths]} and the set of relative paths
        self.headers = {}
        self.paths = set()
        # library name -> folder whose CMakeLists.txt makes it
        self.libraries = {}
        for folder in list(LAYERS) + list(OUTSIDE):
            top = os.path.join(root, folder)
            by_name = {}
            for path in files_under(top, HEADERS):
                name = os.path.basename(path)
                if name == "CMakeLists.txt":
                    continue
                rel = rel_of(root, path)
                by_name.setdefault(name, []).append(rel)
                self.paths.add(rel)
            self.headers[folder] = by_name
            if folder in LAYERS:
                for path in files_under(top, ()):
                    with open(path, encoding="utf-8", errors="replace") as text:
                        for line in text:
                            match = LIBRARY.match(line.split("#", 1)[0])
                            if match:
                                self.libraries[match.group(1)] = folder

    def is_public(self, folder, rel):
        if folder in WHOLLY_PUBLIC or folder == "platform":
            return True
        return rel.startswith(folder + "/include/")

    def owner(self, including_rel, folder, name):
        """The folder and path of the header `name` as the file sees it, or None
        for a header of its own folder, the system or a third party."""
        here = os.path.dirname(including_rel)
        if os.path.normpath(os.path.join(here, name)).replace(os.sep, "/") in self.paths:
            return None  # beside the file, or relative to it
        base = name.rsplit("/", 1)[-1]
        if base in self.headers.get(folder, {}):
            return None  # the folder's own
        if base in self.headers["platform"]:
            return ("platform", self.headers["platform"][base][0])
        for other in LAYERS:
            if other == folder or other == "platform":
                continue
            hits = self.headers[other].get(base)
            if hits:
                for rel in hits:
                    if "/" not in name or rel.endswith("/" + name):
                        return (other, rel)
        return None


def check_includes(tree, folder, faults):
    allowed = LAYERS.get(folder)
    for path in files_under(os.path.join(tree.root, folder), SOURCES):
        if path.endswith("CMakeLists.txt"):
            continue
        rel = rel_of(tree.root, path)
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                hit = tree.owner(rel, folder, match.group(1))
                if hit is None:
                    continue
                other, header = hit
                if other == "platform" and folder != "platform":
                    continue
                where = "%s:%d: includes %s, a header of %s" % (rel, number, match.group(1), header)
                if allowed is None:  # outside the layers
                    if other == NOBODY_INCLUDES:
                        faults.append(where + ": nothing includes %s/" % NOBODY_INCLUDES)
                    continue
                if other not in allowed:
                    faults.append(where + ": %s/ is not below %s/" % (other, folder))
                elif allowed[other] is not None and os.path.basename(header) not in allowed[other]:
                    faults.append(where + ": %s/ uses only %s of %s/" %
                                  (folder, ", ".join(sorted(allowed[other])), other))
                elif not tree.is_public(other, header):
                    faults.append(where + ": it serves %s/ alone (not in its include/)" % other)


def check_build(tree, folder, faults):
    allowed = LAYERS[folder]
    for path in files_under(os.path.join(tree.root, folder), ()):
        if not path.endswith("CMakeLists.txt"):
            continue
        rel = rel_of(tree.root, path)
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                code = line.split("#", 1)[0]
                named = set()
                for ref in PATH_REF.findall(code):
                    if ref in LAYERS and ref != folder:
                        named.add(ref)
                if not LIBRARY.match(code):
                    for word in WORD.findall(code):
                        other = tree.libraries.get(word)
                        if other and other != folder:
                            named.add(other)
                for other in sorted(named):
                    if other == "platform" or other in allowed:
                        continue
                    faults.append("%s:%d: names %s/ or one of its libraries, which is not below %s/: %s" %
                                  (rel, number, other, folder, line.strip()))


def main():
    tree = Tree(os.path.abspath(sys.argv[1]))
    faults = []
    for folder in LAYERS:
        check_includes(tree, folder, faults)
        check_build(tree, folder, faults)
    for folder in OUTSIDE:
        check_includes(tree, folder, faults)
    for fault in faults:
        print(fault)
    if faults:
        print("a folder depends on one above it (%d places)" % len(faults))
        return 1
    print("every folder depends only on the folders below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
