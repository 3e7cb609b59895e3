#!/usr/bin/env python3
"""Runs a file of generated end-to-end cases and fails on any failure not listed as a known difference.

Usage: run-generated.py BINARY CASES_FILE KNOWN_DIFFERENCES
"""
import os, re, subprocess, sys

binary, cases, known_file = sys.argv[1:4]
with open(known_file) as f:
    known = {line.strip() for line in f if line.strip() and not line.startswith("#")}
runner = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases", "run.py")
run = subprocess.run([sys.executable, runner, binary, cases], capture_output=True, text=True, errors="replace")
lines = run.stdout.splitlines()
# A runner that stops before its tally has not run the cases: that is a failure, not a pass.
if run.returncode not in (0, 1) or not lines or not re.fullmatch(r"\d+ passed, \d+ failed", lines[-1]):
    print(f"the case runner ended with status {run.returncode} and no tally:\n{run.stdout[-2000:]}{run.stderr[-2000:]}")
    sys.exit(1)
failed = {line[5:].split("  args=")[0] for line in lines if line.startswith("FAIL ")}
print(lines[-1])
for name in sorted(known - failed):
    print(f"now agrees (drop it from the known differences): {name}")
unexpected = sorted(failed - known)
for name in unexpected:
    print(f"unexpected failure: {name}")
sys.exit(1 if unexpected else 0)
