#!/usr/bin/env python3
"""Prints why each skipped test of the last ctest run was skipped, which ctest itself does not say.

Usage: skip_reasons.py LOG
ctest runs it after the tests (CTestCustom.cmake) on the log of the run; it reads a
build folder's Testing/Temporary/LastTest.log as well. A skipped test's reason is
the "skipped: ..." line that the test scripts print, or a GoogleTest skip's message.
"""
import re
import sys

BLOCK = re.compile(r"^\d+/\d+ Testing: (.+?)\n.*?^Output:\n-+\n(.*?)<end of output>", re.M | re.S)


def reasons(output):
    lines = output.splitlines()
    found = [line[len("skipped: "):] for line in lines if line.startswith("skipped: ")]
    if not found and any(line.startswith("[  SKIPPED ]") for line in lines):
        # GoogleTest writes "FILE:LINE: Skipped", then the message.
        found = [lines[i + 1] for i, line in enumerate(lines[:-1]) if line.endswith(": Skipped")]
    return found


def main(log):
    try:
        with open(log, errors="replace") as f:
            text = f.read()
    except FileNotFoundError:
        return 0
    skipped = [(name, why) for name, output in BLOCK.findall(text) for why in reasons(output)]
    if skipped:
        print("Why they were skipped:")
        for name, why in sorted(skipped):
            print(f"  {name}: {why}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
