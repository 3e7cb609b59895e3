#!/usr/bin/env python3
"""The configuration schema, checked the way an editor applies it.

    schema_test.py SCHEMA README EXAMPLES_DIR CASES_JSON

Files are read as an editor's YAML 1.2 reader reads them (no yes/no booleans,
no dates, no merging of "<<"), and then checked against the schema: every
example and every case that tolvane draws must pass, the wrong files below
must not, and the schema must describe exactly the keys of the README's
configuration table, each with the table's words.

Exit status 0 on success, 1 on a failure, 77 when jsonschema or yaml is missing.
"""
import base64
import json
import os
import re
import sys

SKIP = 77
try:
    import jsonschema
    import yaml
except ImportError as missing:
    print("skipped: %s (Debian packages python3-jsonschema and python3-yaml; scripts/test installs them)" % missing)
    sys.exit(SKIP)


class EditorLoader(yaml.SafeLoader):
    """YAML 1.2's core schema, the YAML language server's default, in place of PyYAML's YAML 1.1."""


EditorLoader.yaml_implicit_resolvers = {}
for tag, pattern, first in (
        ("bool", r"true|True|TRUE|false|False|FALSE", "tTfF"),
        ("null", r"~|null|Null|NULL|", ["~", "n", "N", ""]),
        ("int", r"[-+]?[0-9]+|0o[0-7]+|0x[0-9a-fA-F]+", "-+0123456789"),
        ("float", r"[-+]?(?:\.[0-9]+|[0-9]+(?:\.[0-9]*)?)(?:[eE][-+]?[0-9]+)?"
                  r"|[-+]?\.(?:inf|Inf|INF)|\.(?:nan|NaN|NAN)", "-+0123456789.")):
    EditorLoader.add_implicit_resolver("tag:yaml.org,2002:" + tag, re.compile("^(?:%s)$" % pattern), list(first))


def core_int(loader, node):
    text = loader.construct_scalar(node)
    # 017 is decimal 17 in YAML 1.2; only 0o and 0x name another base.
    return int(text, 0) if text[:2] in ("0o", "0x") else int(text)


def core_float(loader, node):
    text = loader.construct_scalar(node)
    # .inf and .nan, signed or not, are Python's inf and nan without the dot.
    return float(text.replace(".", "", 1) if text.lower().lstrip("+-") in (".inf", ".nan") else text)


EditorLoader.add_constructor("tag:yaml.org,2002:int", core_int)
EditorLoader.add_constructor("tag:yaml.org,2002:float", core_float)
# The core schema knows no !!binary: the editor keeps the text.
EditorLoader.add_constructor("tag:yaml.org,2002:binary", lambda loader, node: loader.construct_scalar(node))

# Each must fail, and each is one mistake in an otherwise valid file.
WRONG = [
    ("a misspelt key", "widht: 600\n"),
    ("a key in the wrong case", "Width: 600\n"),
    ("a quoted number for width", 'width: "600"\n'),
    ("a text for width", "width: wide\n"),
    ("a number with a unit", "height: 600px\n"),
    ("a boolean for width", "width: true\n"),
    ("a width past the 64-bit range", "width: 9223372036854775808\n"),
    ("a list for axis", "axis: [North, South]\n"),
    ("a text for axis", "axis: North\n"),
    ("an unknown axis label", "axis:\n  up: North\n"),
    ("a mapping for points", "points: {}\n"),
    ("an extra key in a point", "points:\n  - name: A\n    x: 1\n    colour: red\n"),
    ("a list for a name", "points:\n  - name: [A]\n"),
    ("a list for the file", "- width: 600\n"),
    ("a misspelt key brought in by a merge", "points:\n  - &a {name: A, z: 1}\n  - {<<: *a, name: B}\n"),
]
# Valid forms that neither the examples nor the cases show.
RIGHT = [
    ("a merge into a point", "points:\n  - &a {name: A, x: 1}\n  - {<<: *a, name: B}\n"),
    ("a merge of two axis mappings", "axis:\n  <<: [{top: N}, {bottom: S}]\n  left: W\n"),
    ("integer forms the editor reads as texts", "width: 0X258\nheight: -0x10\npoints:\n  - x: 1_000.5\n    y: 0B11\n"),
    ("numbers as texts", "axis:\n  top: 42\n  bottom: 1.5\npoints:\n  - name: yes\n"),
]


def load(data):
    """The first document as the editor reads it; None when there is none."""
    return next(iter(yaml.load_all(data, Loader=EditorLoader)), None)


def drawn_cases(path):
    """(name, configuration bytes) of each case that ends with a document."""
    with open(path) as f:
        cases = json.load(f)
    for case in cases:
        out = case.get("stdout")
        if case["status"] == 0 and isinstance(out, str) and out.startswith("<?xml"):
            body = case["files"]["tolvane.yml"]
            yield "case %r" % case["name"], base64.b64decode(body["b64"]) if isinstance(body, dict) else body.encode()


def readme_keys(path):
    """{key path: description} of the configuration table, a row with two keys giving each the row's words."""
    with open(path) as f:
        text = f.read()
    table = text[text.index("| Key | Type | What it does |"):].split("\n\n")[0].splitlines()[2:]
    keys = {}
    for row in table:
        names, _, words = [cell.strip() for cell in row.strip("|").split(" | ")]
        for name in names.split(", "):
            keys[name.strip("`")] = words
    return keys


def schema_keys(schema):
    """{key path: description} of every key the schema describes, merge keys left out."""
    def resolve(node):
        while "$ref" in node or "allOf" in node:
            ref = node["$ref"] if "$ref" in node else node["allOf"][0]["$ref"]
            node = schema
            for part in ref.lstrip("#/").split("/") if ref != "#" else []:
                node = node[part]
        return node

    keys = {}

    def walk(node, prefix):
        for name, field in resolve(node).get("properties", {}).items():
            if name == "<<":
                continue
            keys[prefix + name] = field.get("description")
            if "items" in field:
                walk(field["items"], prefix + name + "[].")
            else:
                walk(field, prefix + name + ".")
    walk(schema, "")
    return keys


def main(schema_path, readme, examples, cases):
    with open(schema_path) as f:
        schema = json.load(f)
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    problems = []

    files = [("example " + name, open(os.path.join(examples, name), "rb").read())
             for name in sorted(os.listdir(examples)) if name.endswith(".yml")]
    files += list(drawn_cases(cases))
    files += [(name, text.encode()) for name, text in RIGHT]
    for name, data in files:
        for error in validator.iter_errors(load(data)):
            problems.append("%s: refused: %s at %s" % (name, error.message, list(error.absolute_path)))
    for name, text in WRONG:
        if validator.is_valid(load(text)):
            problems.append("%s: passes: %r" % (name, text))

    documented, described = readme_keys(readme), schema_keys(schema)
    for key in sorted(set(documented) | set(described)):
        if documented.get(key) != described.get(key):
            problems.append("key %s: README says %r, the schema %r" % (key, documented.get(key), described.get(key)))

    for p in problems:
        print("FAIL " + p)
    print("%d files checked against the schema, %d wrong files, %d keys: %d problems"
          % (len(files), len(WRONG), len(documented), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
