#!/usr/bin/env python3
"""Writes the configuration file of every end-to-end case into a folder, one file each, to seed a fuzz target.

Usage: fuzz/conformance_seeds.py tests/cases /tmp/fz/seed
Reads every *.json and *.json.xz of the folder.
Files named by their content's SHA-1, so repeated contents land once.
"""
import base64
import hashlib
import json
import lzma
import pathlib
import sys


def contents(case):
    value = (case.get("files") or {}).get("tolvane.yml")
    if value is None:
        return None
    if isinstance(value, dict):
        return base64.b64decode(value["b64"])
    # Contents that are not UTF-8 come as {"b64": ...}.
    return value.encode("utf-8")


def main():
    source, target = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    target.mkdir(parents=True, exist_ok=True)
    written = 0
    for cases in sorted([*source.glob("*.json"), *source.glob("*.json.xz")]):
        with (lzma.open(cases, "rt") if cases.suffix == ".xz" else open(cases)) as f:
            listed = json.load(f)
        for case in listed:
            data = contents(case)
            if data is None:
                continue
            path = target / hashlib.sha1(data).hexdigest()
            if not path.exists():
                path.write_bytes(data)
                written += 1
    print(f"{written} seeds in {target}")


if __name__ == "__main__":
    main()
