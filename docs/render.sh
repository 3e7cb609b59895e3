#!/bin/sh
# Renders every examples/*.yml through tolvane and rsvg-convert into docs/<name>.png.
# Usage: docs/render.sh [BINARY]   (default: build/tolvane)
set -eu
cd "$(dirname "$0")/.."
binary=${1:-build/tolvane}
[ -x "$binary" ] || { echo "render.sh: no tolvane binary at $binary (build first, or pass its path)" >&2; exit 1; }

# The document names no font, so rsvg-convert draws its default, Times New Roman, in whatever
# font fontconfig puts in its place: the pictures are made with Liberation Serif, as Debian 12's
# fonts-liberation2 gives it, and come out the same byte for byte there.
scripts/install-packages librsvg2-bin fontconfig fonts-liberation2
font=$(fc-match -f '%{family}' 'Times New Roman')
[ "$font" = "Liberation Serif" ] || {
  echo "render.sh: fontconfig draws Times New Roman as $font here, not as Liberation Serif" >&2; exit 1; }

svg=$(mktemp)
trap 'rm -f "$svg"' EXIT
for config in examples/*.yml; do
  name=$(basename "$config" .yml)
  "$binary" -c "$config" > "$svg"
  # A white background, since the document itself draws none and viewers differ on transparency.
  rsvg-convert --background-color=white -o "docs/$name.png" "$svg"
  echo "docs/$name.png"
done
