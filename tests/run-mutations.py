#!/usr/bin/env python3
"""Runs a file of shared generated cases and fails on any failure not listed as a known difference.

Usage: run-mutations.py CONFORMANCE_DIR BINARY KNOWN_DIFFERENCES [CASES_FILE]
CASES_FILE defaults to mutations.json. Exits 77 (skipped) when the cases are not there.
"""
import os, subprocess, sys

cases_dir, binary, known_file = sys.argv[1:4]
cases = os.path.join(cases_dir, sys.argv[4] if len(sys.argv) > 4 else "mutations.json")
if not os.path.exists(cases):
    print(f"no generated cases at {cases}: skipped")
    sys.exit(77)
known = {line.strip() for line in open(known_file) if line.strip() and not line.startswith("#")}
run = subprocess.run([sys.executable, os.path.join(cases_dir, "run.py"), binary, cases],
                     capture_output=True, text=True, errors="replace")
failed = {line[5:].split("  args=")[0] for line in run.stdout.splitlines() if line.startswith("FAIL ")}
print(run.stdout.splitlines()[-1] if run.stdout else run.stderr)
for name in sorted(known - failed):
    print(f"now agrees (drop it from the known differences): {name}")
unexpected = sorted(failed - known)
for name in unexpected:
    print(f"unexpected failure: {name}")
sys.exit(1 if unexpected else 0)
