#!/bin/sh
# Renders every examples/*.yml through tolvane and rsvg-convert into docs/<name>.png.
# Usage: docs/render.sh [BINARY]   (default: build/tolvane)
set -eu
cd "$(dirname "$0")/.."
binary=${1:-build/tolvane}
[ -x "$binary" ] || { echo "render.sh: no tolvane binary at $binary (build first, or pass its path)" >&2; exit 1; }
command -v rsvg-convert >/dev/null || { echo "render.sh: rsvg-convert missing (Debian package librsvg2-bin)" >&2; exit 1; }

svg=$(mktemp)
trap 'rm -f "$svg"' EXIT
for config in examples/*.yml; do
  name=$(basename "$config" .yml)
  "$binary" -c "$config" > "$svg"
  # A white background, since the document itself draws none and viewers differ on transparency.
  rsvg-convert --background-color=white -o "docs/$name.png" "$svg"
  echo "docs/$name.png"
done
