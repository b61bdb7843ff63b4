#!/usr/bin/env python3
"""The layering check finds what a small tree does wrong and nothing else.
upward/ holds one of each fault beside includes and links that are allowed:
a header of api/ included by module/, module/'s build linking api/'s library,
a header of api/ that is not in its include/ used by link/, a request header
of api/ used by the console, and plugin/ included by the tests.

    check_layers_fixture.py CHECK_SCRIPT FIXTURE_ROOT
"""
import subprocess
import sys

EXPECTED = [
    "module/FixtureBase.cpp:3: includes FixtureRequest.h, a header of api/include/FixtureRequest.h: "
    "api/ is not below module/",
    "module/CMakeLists.txt:2: names api/ or one of its libraries, which is not below module/: "
    "target_link_libraries(fixture_module PUBLIC fixture_api)",
    "link/FixtureLink.cpp:3: includes FixturePrivate.h, a header of api/FixturePrivate.h: "
    "it serves api/ alone (not in its include/)",
    "console/FixtureHelp.cpp:2: includes FixtureRequest.h, a header of api/include/FixtureRequest.h: "
    "console/ uses only ApplicantRecord.h of api/",
    "tests/FixtureTest.cpp:2: includes FixtureExports.h, a header of plugin/FixtureExports.h: "
    "nothing includes plugin/",
]


def main():
    run = subprocess.run([sys.executable, sys.argv[1], sys.argv[2]], capture_output=True, text=True)
    faults = [line for line in run.stdout.splitlines() if not line.startswith("a folder depends")]
    ok = run.returncode == 1 and sorted(faults) == sorted(EXPECTED)
    if not ok:
        print("exit code %d (1 expected)" % run.returncode)
        for line in sorted(set(EXPECTED) - set(faults)):
            print("missed: " + line)
        for line in sorted(set(faults) - set(EXPECTED)):
            print("unexpected: " + line)
        return 1
    print("the check found the fixture's %d faults and nothing else" % len(EXPECTED))
    return 0


if __name__ == "__main__":
    sys.exit(main())
