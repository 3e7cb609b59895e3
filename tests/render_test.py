#!/usr/bin/env python3
"""Real renderers on tolvane's documents: xmllint, rsvg-convert and headless Chromium.

    render_test.py rsvg BINARY EXAMPLES_DIR CASES_JSON
        Every document of the examples, and every document that the end-to-end
        cases expect with status 0, must be well-formed XML; those of a sane
        canvas size must render to a PNG of exactly that size, and the examples
        must show their frame and axes.
    render_test.py chromium BINARY CONFIG
        The document for CONFIG, screenshot by headless Chromium, must show its
        frame, axes and the top and bottom labels on a white page.

Exit status 0 on success, 1 on a failure, 77 when a renderer is not installed.
"""
import base64
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
from concurrent.futures import ThreadPoolExecutor

SKIP = 77
# Canvases beyond this are not rendered: a renderer would need gigabytes, or refuses them outright.
MAX_SIDE = 4000
SVG_SIZE = re.compile(rb'<svg width="(-?\d+)" height="(-?\d+)"')


PACKAGE_OF = {"xmllint": "libxml2-utils", "rsvg-convert": "librsvg2-bin", "chromium": "chromium"}


def skip_unless(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        print("skipped: %s not installed (Debian packages %s; scripts/test installs them)"
              % (", ".join(missing), " ".join(PACKAGE_OF[t] for t in missing)))
        sys.exit(SKIP)


def run_tolvane(binary, config):
    p = subprocess.run([binary, "-c", config], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    if p.returncode != 0 or p.stderr:
        raise AssertionError("%s -c %s: status %d, stderr %r" % (binary, config, p.returncode, p.stderr[:400]))
    return p.stdout


def canvas_size(doc):
    m = SVG_SIZE.search(doc)
    if not m:
        raise AssertionError("no svg start tag with width and height")
    return int(m.group(1)), int(m.group(2))


# --- PNG reading: just enough of the format for the 8-bit, non-interlaced images the renderers write.

def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError("not a PNG file (%d bytes)" % len(data))
    pos = 8
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def png_size(data):
    kind, body = next(png_chunks(data))
    if kind != b"IHDR":
        raise AssertionError("PNG does not begin with IHDR")
    return struct.unpack(">II", body[:8])


class Image:
    """Decoded pixels; dark(x, y) tells whether a pixel visibly differs from white."""

    def __init__(self, data):
        idat, header = [], None
        for kind, body in png_chunks(data):
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                idat.append(body)
            elif kind == b"IEND":
                break
        self.width, self.height, depth, self.colour, _, _, interlace = header
        if depth != 8 or interlace or self.colour not in (0, 2, 4, 6):
            raise AssertionError("PNG form not handled here: depth %d, colour type %d, interlace %d"
                                 % (depth, self.colour, interlace))
        self.bpp = {0: 1, 2: 3, 4: 2, 6: 4}[self.colour]
        self.rows = self._unfilter(zlib.decompress(b"".join(idat)))

    def _unfilter(self, raw):
        bpp, stride = self.bpp, self.width * self.bpp
        prev, rows = bytearray(stride), []
        for y in range(self.height):
            start = y * (stride + 1)
            kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
            if kind == 1:
                for i in range(bpp, stride):
                    line[i] = (line[i] + line[i - bpp]) & 255
            elif kind == 2:
                for i in range(stride):
                    line[i] = (line[i] + prev[i]) & 255
            elif kind == 3:
                for i in range(stride):
                    left = line[i - bpp] if i >= bpp else 0
                    line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
            elif kind == 4:
                for i in range(stride):
                    a = line[i - bpp] if i >= bpp else 0
                    b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                raise AssertionError("bad PNG filter type %d in row %d" % (kind, y))
            rows.append(line)
            prev = line
        return rows

    def dark(self, x, y):
        px = self.rows[y][x * self.bpp:(x + 1) * self.bpp]
        grey = px[:1] if self.colour in (0, 4) else px[:3]
        alpha = px[-1] if self.colour in (4, 6) else 255
        # Anti-aliasing spreads a one-unit stroke over two pixels at half strength, so "dark" is generous.
        return alpha > 64 and min(grey) < 224


def check_compass_pixels(img, width, height, labels=False):
    """Problems found in a rendering of the compass for a canvas of width by height."""
    problems = []
    half = int(width / 2)
    side = width - 50
    frame_x, frame_y = half - int(side / 2), int(height / 2) - int(side / 2)

    def line_visible(name, points, across):
        points = [(x, y) for x, y in points if 1 <= x < img.width - 1 and 1 <= y < img.height - 1]
        gaps = [p for p in points if not any(img.dark(*q) for q in across(*p))]
        if not points:
            problems.append("%s: not on the canvas at all" % name)
        elif gaps:
            problems.append("%s: no dark pixel at %d of %d places, first at %s" % (name, len(gaps), len(points), gaps[0]))

    vertical = lambda x, y: [(x - 1, y), (x, y), (x + 1, y)]
    horizontal = lambda x, y: [(x, y - 1), (x, y), (x, y + 1)]
    # Keep a few pixels away from the ends and crossings, where renderers differ in the caps.
    line_visible("vertical axis", [(half, y) for y in range(13, width - 12)], vertical)
    line_visible("horizontal axis", [(x, half) for x in range(13, width - 12)], horizontal)
    inside = range(frame_x + 3, frame_x + side - 2)
    line_visible("frame top", [(x, frame_y) for x in inside], horizontal)
    line_visible("frame bottom", [(x, frame_y + side) for x in inside], horizontal)
    inside = range(frame_y + 3, frame_y + side - 2)
    line_visible("frame left", [(frame_x, y) for y in inside], vertical)
    line_visible("frame right", [(frame_x + side, y) for y in inside], vertical)

    if labels:
        # The top label starts right of the vertical axis with its baseline at y 20; the bottom one
        # at the lower end of the axis.
        for name, base in (("top label", 20), ("bottom label", width - 10)):
            box = [(x, y) for x in range(half + 10, min(half + 60, img.width))
                   for y in range(max(base - 12, 0), min(base, img.height))]
            if not any(img.dark(x, y) for x, y in box):
                problems.append("%s: nothing drawn where it starts" % name)

    dark = sum(img.dark(x, y) for y in range(0, img.height, 3) for x in range(0, img.width, 3))
    share = dark / (len(range(0, img.height, 3)) * len(range(0, img.width, 3)))
    if share > 0.2:
        problems.append("%.0f%% of the picture is dark: not a line drawing on white" % (share * 100))
    return problems


# --- xmllint and rsvg-convert over every document.

def case_documents(path, generator):
    """(name, document) for each end-to-end case that expects status 0 and an SVG document."""
    with open(path) as f:
        cases = json.load(f)
    for case in cases:
        out = case.get("stdout")
        if case["status"] != 0 or out is None:
            continue
        doc = base64.b64decode(out["b64"]) if isinstance(out, dict) else out.encode()
        if doc.startswith(b"<?xml"):
            yield "case %r" % case["name"], doc.replace(b"{GENERATOR}", generator, 1)


def check_document(index, name, doc, tmp, pixels):
    path = os.path.join(tmp, "%d.svg" % index)
    with open(path, "wb") as f:
        f.write(doc)
    p = subprocess.run(["xmllint", "--noout", path], capture_output=True, timeout=60)
    if p.returncode != 0 or p.stderr:
        return ["%s: xmllint status %d: %s" % (name, p.returncode, p.stderr.decode(errors="replace")[:600])], False
    width, height = canvas_size(doc)
    if not (1 <= width <= MAX_SIDE and 1 <= height <= MAX_SIDE):
        return [], False
    png = path[:-4] + ".png"
    p = subprocess.run(["rsvg-convert", "--background-color=white", "-o", png, path], capture_output=True, timeout=60)
    if p.returncode != 0:
        return ["%s: rsvg-convert status %d: %s" % (name, p.returncode, p.stderr.decode(errors="replace")[:600])], False
    with open(png, "rb") as f:
        data = f.read()
    problems = []
    if png_size(data) != (width, height):
        problems.append("%s: PNG is %dx%d, the canvas %dx%d" % ((name,) + png_size(data) + (width, height)))
    elif pixels:
        problems += ["%s: %s" % (name, p) for p in check_compass_pixels(Image(data), width, height)]
    return problems, True


def rsvg_main(binary, examples, cases_path):
    skip_unless("xmllint", "rsvg-convert")
    docs = []
    for entry in sorted(os.listdir(examples)):
        if entry.endswith(".yml"):
            docs.append(("example " + entry, run_tolvane(binary, os.path.join(examples, entry)), True))
    if not docs:
        raise AssertionError("no examples in %s" % examples)
    generator = docs[0][1].split(b"\n")[1]
    docs += [(name, doc, False) for name, doc in case_documents(cases_path, generator)]

    with tempfile.TemporaryDirectory(prefix="tolvane-render-") as tmp:
        with ThreadPoolExecutor(os.cpu_count() or 2) as pool:
            results = list(pool.map(lambda i: check_document(i, *docs[i][:2], tmp, docs[i][2]), range(len(docs))))
    problems = [p for found, _ in results for p in found]
    rendered = sum(1 for _, r in results if r)
    for p in problems:
        print("FAIL " + p)
    print("%d documents well-formed, %d rendered by rsvg-convert, %d problems" % (len(docs), rendered, len(problems)))
    return 1 if problems else 0


# --- Headless Chromium on one labelled example.

def chromium_command(tmp, *arguments):
    """Headless Chromium with a fresh profile in tmp, quiet on the network, then the arguments."""
    command = ["chromium", "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--disable-quic", "--hide-scrollbars", "--user-data-dir=" + os.path.join(tmp, "profile")]
    # Chromium's sandbox refuses to start as root; everywhere else it stays on.
    if os.geteuid() == 0:
        command.append("--no-sandbox")
    return command + list(arguments)


def chromium_main(binary, config):
    skip_unless("chromium")
    doc = run_tolvane(binary, config)
    width, height = canvas_size(doc)
    with tempfile.TemporaryDirectory(prefix="tolvane-chromium-") as tmp:
        svg, shot = os.path.join(tmp, "chart.svg"), os.path.join(tmp, "shot.png")
        with open(svg, "wb") as f:
            f.write(doc)
        command = chromium_command(tmp, "--screenshot=" + shot, "--window-size=%d,%d" % (width, height),
                                   "file://" + svg)
        p = subprocess.run(command, capture_output=True, timeout=120)
        if p.returncode != 0 or not os.path.exists(shot):
            print("FAIL chromium status %d, no screenshot:\n%s" % (p.returncode, p.stderr.decode(errors="replace")[-2000:]))
            return 1
        with open(shot, "rb") as f:
            img = Image(f.read())
    problems = []
    if (img.width, img.height) != (width, height):
        problems.append("screenshot is %dx%d, the window %dx%d" % (img.width, img.height, width, height))
    else:
        problems = check_compass_pixels(img, width, height, labels=True)
    for p in problems:
        print("FAIL chromium: " + p)
    print("chromium screenshot of %s: %d problems" % (os.path.basename(config), len(problems)))
    return 1 if problems else 0


def main(argv):
    if len(argv) == 4 and argv[0] == "rsvg":
        return rsvg_main(*argv[1:])
    if len(argv) == 3 and argv[0] == "chromium":
        return chromium_main(*argv[1:])
    print(__doc__)
    return 2


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (AssertionError, subprocess.TimeoutExpired) as e:
        print("FAIL %s" % e)
        sys.exit(1)
