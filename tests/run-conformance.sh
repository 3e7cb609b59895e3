#!/bin/sh
# Runs the shared end-to-end cases when they are present; status 77 (skipped) otherwise.
dir=$1 binary=$2
[ -f "$dir/run.py" ] || { echo "no conformance cases at $dir: skipped"; exit 77; }
exec python3 "$dir/run.py" "$binary"
