#!/usr/bin/env python3
"""Writes tolvane configurations for the benchmarks: plain point lists, aliases and merges, hostile cases."""

import argparse
import io
import random
import re
import sys

HEADER = (
    "width: 1000\n"
    "height: 1000\n"
    "axis:\n"
    "  top: Authoritarian\n"
    "  right: Right\n"
    "  bottom: Libertarian\n"
    "  left: Left\n"
    "points:\n"
)

# The decoder's alias budget, as the reader rules state it: past 100 aliased
# and 1000 decoded nodes the aliased share may not exceed this.
def allowed_alias_share(decoded):
    if decoded <= 400000:
        return 0.99
    if decoded >= 4000000:
        return 0.10
    return 0.99 - 0.89 * (decoded - 400000) / (4000000 - 400000)


def label(index, length):
    """P0000001 at the default length of 8; longer labels are padded with letters."""
    digits = f"{index:07d}"
    text = "P" + digits
    if length <= len(text):
        return text[:max(length, 1)]
    pad = "abcdefghijklmnopqrstuvwxyz"
    extra = length - len(text)
    return text + (pad * (extra // len(pad) + 1))[:extra]


def draw(rng):
    """A point's roll (alias, merge or plain) and its coordinates, in the order every list draws them."""
    roll = rng.random()
    return roll, rng.randrange(100, 1000), rng.randrange(100, 1000)


def points(count, label_length, alias_share, merge_share, seed):
    """Yields the text of the point items in chunks.

    With aliases or merges asked for, every hundredth written-out point carries
    an anchor; aliases and merges refer to one of the anchors seen so far, so
    every alias is defined. Without them the items are plain.
    """
    rng = random.Random(seed)
    anchoring = alias_share > 0 or merge_share > 0
    anchors = []
    chunk = []
    for i in range(1, count + 1):
        roll, x, y = draw(rng)
        name = label(i, label_length)
        if anchors and roll < alias_share:
            chunk.append(f"  - *p{rng.choice(anchors)}\n")
        elif anchors and roll < alias_share + merge_share:
            chunk.append(f"  - <<: *p{rng.choice(anchors)}\n    name: {name}\n")
        elif anchoring and i % 100 == 1:
            anchors.append(i)
            chunk.append(f"  - &p{i}\n    name: {name}\n    x: {x}\n    y: {y}\n")
        else:
            chunk.append(f"  - name: {name}\n    x: {x}\n    y: {y}\n")
        if len(chunk) >= 10000:
            yield "".join(chunk)
            chunk = []
    if chunk:
        yield "".join(chunk)


def regular(out, args):
    if args.shape != "plain":
        return shaped(out, args)
    out.write(HEADER)
    for text in points(args.points, args.label_length, args.alias_share, args.merge_share, args.seed):
        out.write(text)


# Names beyond ASCII, each before the point's number: two-byte letters, a
# three-byte script and a four-byte one beside ASCII.
WIDE_NAMES = ["Zoë", "Łukasz", "李雷", "Søren", "Ångström", "Мария", "𝔊ödel"]
# Names of several words, each before the point's number.
SPACED_NAMES = ["Jane Doe", "Green Party", "Mx Q", "Al B Sure"]


def item_plain(name, x, y):
    return f"  - name: {name}\n    x: {x}\n    y: {y}\n"


def shape_items():
    """Each shape's point item, written from a name and two coordinates."""
    return {
        "plain": item_plain,
        "indent4": lambda n, x, y: f"    - name: {n}\n      x: {x}\n      y: {y}\n",
        "indentless": lambda n, x, y: f"- name: {n}\n  x: {x}\n  y: {y}\n",
        "dash-alone": lambda n, x, y: f"  -\n    name: {n}\n    x: {x}\n    y: {y}\n",
        "comments": lambda n, x, y: f"  # point\n  - name: {n}  # name\n    x: {x}\n    y: {y}\n",
        "wide-names": item_plain,
        "spaced-names": item_plain,
        "single-quoted": lambda n, x, y: f"  - name: '{n}'\n    x: {x}\n    y: {y}\n",
        "double-quoted": lambda n, x, y: f'  - name: "{n}"\n    x: {x}\n    y: {y}\n',
        "crlf": item_plain,
        "flow-items": lambda n, x, y: f"  - {{name: {n}, x: {x}, y: {y}}}\n",
        "flow-nests": item_plain,
        "block-nests": item_plain,
        "quoted-keys": lambda n, x, y: f'  - "name": {n}\n    "x": {x}\n    "y": {y}\n',
        "flow-list": lambda n, x, y: f"  {{name: {n}, x: {x}, y: {y}}}",
        "json": lambda n, x, y: f'    {{\n      "name": "{n}",\n      "x": {x},\n      "y": {y}\n    }}',
        "json-line": lambda n, x, y: f'{{"name": "{n}", "x": {x}, "y": {y}}}',
    }


JSON_AXIS = '"axis": {"top": "Authoritarian", "right": "Right", "bottom": "Libertarian", "left": "Left"}'
# Shapes whose points stand in one flow sequence: what comes before the
# first, between two, and after the last.
FLOW_FRAMES = {
    "flow-list": (HEADER.replace("points:\n", "points: [\n"), ",\n", "\n]\n"),
    "json": ('{\n  "width": 1000,\n  "height": 1000,\n  ' + JSON_AXIS + ',\n  "points": [\n', ",\n", "\n  ]\n}\n"),
    "json-line": ('{"width": 1000, "height": 1000, ' + JSON_AXIS + ', "points": [', ", ", "]}\n"),
}


SHAPES = list(shape_items())


def nest_key(shape, depth):
    """The fourth key of a point that carries a nest: tolvane knows no such field."""
    if shape == "flow-nests":
        return "    nest: " + "[" * depth + "]" * depth + "\n"
    return "    nest:\n      " + "- " * depth + "x\n"


def shaped(out, args):
    """The points of the plain list, with the same names and coordinates, written in another shape.

    The nest shapes give each point a nest as an unknown fourth key, as many
    points as fit in `kb` kB: a file of that shape has nowhere valid to put
    them, so decoding reads every nest and ends with an error line for each.
    """
    rng = random.Random(args.seed)
    write_item = shape_items()[args.shape]
    header, between, end = FLOW_FRAMES.get(args.shape, (HEADER, "", ""))
    if args.shape == "indent4":
        header = HEADER.replace("  ", "    ")
    if args.shape == "quoted-keys":
        header = re.sub(r"(\w+):", r'"\1":', HEADER)
    out.write(line_ends(header, args.shape))

    def item(i):
        _, x, y = draw(rng)
        name = label(i, args.label_length)
        if args.shape == "wide-names":
            name = WIDE_NAMES[i % len(WIDE_NAMES)] + name[1:]
        if args.shape == "spaced-names":
            name = SPACED_NAMES[i % len(SPACED_NAMES)] + " " + name
        text = (between if i > 1 else "") + write_item(name, x, y)
        if args.shape.endswith("-nests"):
            text += nest_key(args.shape, args.depth)
        return line_ends(text, args.shape)

    if args.kb:
        until_size(out, args.kb * 1000, item)
        return
    chunk = []
    for i in range(1, args.points + 1):
        chunk.append(item(i))
        if len(chunk) >= 10000:
            out.write("".join(chunk))
            chunk = []
    out.write("".join(chunk) + end)


def line_ends(text, shape):
    return text.replace("\n", "\r\n") if shape == "crlf" else text


def nesting(out, args):
    """Flow sequences nested `depth` levels deep as the whole document."""
    out.write("[" * args.depth + "]" * args.depth + "\n")


def block_nesting(out, args):
    """Block sequences nested `depth` levels deep on one line, `- - - x`, as the whole document."""
    out.write("- " * args.depth + "x\n")


def alias_limit_count():
    """The fewest aliases of one point after which decoding stops for excessive aliasing.

    Counts the nodes the way the decoder does: the document, the root mapping,
    the key "points" and its list, then the anchored point (a mapping, three
    keys, three values); each alias is one node of its own plus the seven it
    leads to, which count as aliased.
    """
    decoded, aliased, count = 4 + 7, 0, 0
    while True:
        count += 1
        for step in range(8):
            decoded += 1
            if step > 0:
                aliased += 1
            if aliased > 100 and decoded > 1000 and aliased / decoded > allowed_alias_share(decoded):
                return count


def aliases(out, args):
    """A list of aliases of one point, just long enough to pass the aliasing limit."""
    out.write("points:\n  - &p\n    name: P0000001\n    x: 123\n    y: 456\n")
    count = alias_limit_count() + args.alias_extra
    line = "  - *p\n"
    for start in range(0, count, 10000):
        out.write(line * min(10000, count - start))


def scalar(out, args):
    """One point whose name is a single plain scalar of `scalar_mib` MiB."""
    out.write(HEADER)
    size = int(args.scalar_mib * 1024 * 1024)
    block = "abcdefghijklmnopqrstuvwxyz" * 40000
    out.write("  - name: ")
    while size > 0:
        piece = block[:size]
        out.write(piece)
        size -= len(piece)
    out.write("\n    x: 123\n    y: 456\n")


def long_text(size):
    """A plain scalar of `size` letters."""
    block = "abcdefghijklmnopqrstuvwxyz"
    return (block * (size // len(block) + 1))[:size]


def until_size(out, limit, item):
    """Writes item(1), item(2), ... while the file stays within `limit` bytes; returns the count."""
    count = 0
    written = out.tell()
    while True:
        text = item(count + 1)
        size = len(text.encode("utf-8"))
        if written + size > limit:
            return count
        out.write(text)
        written += size
        count += 1


def tags(out, args):
    """A %TAG handle for a prefix of `tag_prefix` bytes, then points whose names carry it.

    Each name's tag is the handle and the point's own label, so that every
    node's tag expands to a text of its own, about as long as the prefix.
    """
    prefix = "tag:tolvane.example,2026:"
    prefix += long_text(max(args.tag_prefix - len(prefix), 0))
    out.write(f"%TAG !x! {prefix}\n---\n" + HEADER)

    def item(i):
        name = label(i, args.label_length)
        return f"  - name: !x!{name} {name}\n    x: {100 + i % 900}\n    y: {100 + i * 7 % 900}\n"

    if args.kb:
        until_size(out, args.kb * 1000, item)
    else:
        for i in range(1, args.points + 1):
            out.write(item(i))


def directives(out, args):
    """`directives` %TAG handles, each for a prefix of its own, then points tagged with the last one.

    Every handle is new to the reader, and the nodes name the one it learnt
    last, so that neither the check for duplicates nor the lookup of a handle
    may walk the handles known so far.
    """
    for i in range(1, args.directives + 1):
        out.write(f"%TAG !d{i:05d}! !{i:05d}\n")
    out.write("---\n" + HEADER)
    handle = f"!d{args.directives:05d}!"

    def item(i):
        name = label(i, args.label_length)
        return f"  - name: {handle}{name} {name}\n    x: {100 + i % 900}\n    y: {100 + i * 7 % 900}\n"

    until_size(out, args.kb * 1000, item)


def alias_scalar(out, args):
    """A first point whose name is anchored text of `long_kb` kB, then points named by its alias."""
    out.write(HEADER + f"  - name: &a {long_text(args.long_kb * 1000)}\n    x: 100\n    y: 100\n")
    until_size(out, args.kb * 1000, lambda i: f"  - name: *a\n    x: {100 + i % 900}\n    y: 200\n")


def alias_keys(out, args):
    """Anchored text of `long_kb` kB as an axis label, then points that use its alias as a key.

    tolvane knows no such field, so each of those points is an error whose
    line repeats the key.
    """
    out.write("width: 1000\nheight: 1000\naxis:\n"
              f"  top: &k {long_text(args.long_kb * 1000)}\n  right: Right\npoints:\n")
    until_size(out, args.kb * 1000, lambda i: "  - *k: 1\n")


def nests(out, args):
    """`nests` keys, each holding flow sequences nested `depth` levels deep."""
    nest = "[" * args.depth + "]" * args.depth
    for i in range(args.nests):
        out.write(f"k{i:02d}: {nest}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("-o", "--output", help="file to write (default: standard output)")
    parser.add_argument("-n", "--points", type=int, default=1000, help="number of points")
    parser.add_argument("--label-length", type=int, default=8, help="length of each point name")
    parser.add_argument("--alias-share", type=float, default=0.0,
                        help="share of points written as an alias of an earlier point")
    parser.add_argument("--merge-share", type=float, default=0.0,
                        help="share of points written as a merge of an earlier point plus a name")
    parser.add_argument("--shape", choices=SHAPES, default="plain",
                        help="the same points written in another shape (no aliases or merges)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the coordinates and choices")
    parser.add_argument("--hostile",
                        choices=["nesting", "block-nesting", "aliases", "scalar", "tags", "directives",
                                 "alias-scalar", "alias-keys", "nests"],
                        help="write a hostile case instead of a point list")
    parser.add_argument("--depth", type=int, default=10000,
                        help="nesting, block-nesting, nests, the nest shapes: levels of each nest")
    parser.add_argument("--nests", type=int, default=50, help="nests: how many nests, one per key")
    parser.add_argument("--directives", type=int, default=40000, help="directives: how many %%TAG directives")
    parser.add_argument("--alias-extra", type=int, default=0,
                        help="aliases: this many aliases beyond the first that passes the limit")
    parser.add_argument("--scalar-mib", type=float, default=50, help="scalar: size of the name in MiB")
    parser.add_argument("--tag-prefix", type=int, default=1000,
                        help="tags: bytes of the prefix the tag handle stands for")
    parser.add_argument("--long-kb", type=int, default=100,
                        help="alias-scalar, alias-keys: kB (1000 bytes) of the anchored text")
    parser.add_argument("--kb", type=int, default=0,
                        help="tags, --shape: points up to this file size in kB instead of -n points;"
                             " directives, alias-scalar, alias-keys: the file size in kB (default 1000, 230, 114)")
    args = parser.parse_args()
    if not args.kb and args.hostile in ("directives", "alias-scalar", "alias-keys"):
        args.kb = {"directives": 1000, "alias-scalar": 230, "alias-keys": 114}[args.hostile]

    write = {"nesting": nesting, "block-nesting": block_nesting, "aliases": aliases, "scalar": scalar, "tags": tags,
             "directives": directives,
             "alias-scalar": alias_scalar, "alias-keys": alias_keys, "nests": nests}.get(args.hostile, regular)
    if args.output:
        with open(args.output, "w", encoding="utf-8", newline="\n") as out:
            write(out, args)
    else:
        # Sized cases need the position written so far, which a pipe does not have.
        text = io.StringIO()
        write(text, args)
        sys.stdout.write(text.getvalue())


if __name__ == "__main__":
    main()
