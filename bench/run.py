#!/usr/bin/env python3
"""Benchmarks tolvane against a bare libyaml scan: builds in Release, generates the files, prints the tables.

    bench/run.py                  the whole suite (about seven minutes, more than half of it callgrind)
    bench/run.py --no-callgrind   the same without instruction counts (about three minutes)
    bench/run.py --smoke          1k points, one hostile case, one shape and the floor, one run of each
"""

import argparse
import dataclasses
import filecmp
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from typing import Callable, Optional

BENCH = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH)
MIB = 1024 * 1024


@dataclasses.dataclass
class Case:
    """A file measured against yaml_scan."""
    name: str
    arguments: list
    expected: int = 0                  # tolvane's exit status
    scan: bool = True                  # also run yaml_scan on it
    callgrind: bool = False            # count instructions of both programs
    message: Optional[str] = None      # text that tolvane's message must hold


CASES = [
    Case("1k points", ["-n", "1000"]),
    Case("100k points", ["-n", "100000"], callgrind=True),
    Case("1M points", ["-n", "1000000"], callgrind=True),
    Case("100k, 5% aliases, 5% merges", ["-n", "100000", "--alias-share", "0.05", "--merge-share", "0.05"]),
    Case("100k, 40-byte labels", ["-n", "100000", "--label-length", "40"]),
    # The deepest flow nesting the reader accepts (the document is no mapping),
    # one more, and far more: libyaml is quadratic in the depth (some 40 s for
    # 100,000 levels), so yaml_scan sits the last one out.
    Case("nesting 10000 levels", ["--hostile", "nesting", "--depth", "10000"], 1),
    Case("nesting 10001 levels", ["--hostile", "nesting", "--depth", "10001"], 1,
         message="exceeded max depth of 10000"),
    Case("nesting 100000 levels", ["--hostile", "nesting", "--depth", "100000"], 1, scan=False,
         message="exceeded max depth of 10000"),
    Case("alias list over the limit", ["--hostile", "aliases"], 1),
    Case("50 MiB scalar", ["--hostile", "scalar", "--scalar-mib", "50"]),
]
SMOKE_CASES = CASES[:1]


# Checks of a hostile case's outcome: (file, exit status, document file, message
# file) -> (right, what was seen).
def count_in_file(path, needle):
    """Occurrences of needle in a file read in pieces; a piece carries on the end of the last."""
    count, tail = 0, b""
    with open(path, "rb") as data:
        while piece := data.read(16 * MIB):
            text = tail + piece
            count += text.count(needle)
            tail = text[-(len(needle) - 1):] if len(needle) > 1 else b""
    return count


def field_errors(path, needle):
    """Lines of a message that report an unknown field and hold needle."""
    with open(path, "rb") as message:
        return sum(1 for line in message if b"not found in type" in line and needle in line)


def refused(status, out, err):
    """A clear refusal: status 1, no document, a message whose end says why."""
    if status != 1 or os.path.getsize(out) or not os.path.getsize(err):
        return None
    with open(err, "rb") as message:
        message.seek(max(os.path.getsize(err) - 200, 0))
        last = message.read().decode("utf-8", "replace").strip().splitlines()[-1]
    return "refused: " + last[-80:]


def decodes_name(name):
    """The document holds the name as a label, or the file is refused clearly."""
    def check(path, status, out, err):
        wanted = name or last_tagged_name(path)
        if status == 0:
            found = count_in_file(out, f">{wanted}<".encode())
            return found == 1, f"decoded, {wanted} labelled" if found == 1 else f"{wanted} labelled {found} times"
        answer = refused(status, out, err)
        return answer is not None, answer or f"exit {status}"
    return check


def last_tagged_name(path):
    with open(path, "rb") as data:
        data.seek(max(os.path.getsize(path) - 300, 0))
        return re.findall(rb"name: ![\w-]*!\S+ (\S+)", data.read())[-1].decode()


def labels_repeat_alias(path, status, out, err):
    """Every point, the anchored one and each alias, is labelled with the whole name."""
    with open(path, "rb") as data:
        text = data.read()
    name = re.search(rb"&a (\S+)", text).group(1)
    points = 1 + text.count(b"name: *a\n")
    if status != 0:
        return False, f"exit {status}"
    found = count_in_file(out, b">" + name + b"<")
    return found >= points, f"the name in {found} of {points} labels"


def unknown_alias_keys(path, status, out, err):
    """One error line per point, each naming the aliased key in full."""
    with open(path, "rb") as data:
        text = data.read()
    key = re.search(rb"&k (\S+)", text).group(1)
    points = text.count(b"- *k: 1\n")
    if status != 1 or os.path.getsize(out):
        return False, f"exit {status}, document of {os.path.getsize(out)} bytes"
    found = field_errors(err, key)
    return found == points, f"{found} of {points} error lines name the key"


def each_reported(status, out, err, expected, needle, what):
    """A refusal whose message has one error line naming `needle` for each of `expected` `what`."""
    if status != 1 or os.path.getsize(out):
        return False, f"exit {status}, document of {os.path.getsize(out)} bytes"
    found = field_errors(err, needle)
    return found == expected, f"{found} of {expected} {what} reported"


def unknown_nest_keys(path, status, out, err):
    """All the nests are read: each key is an unknown field, reported on a line of its own."""
    with open(path, "rb") as data:
        keys = len(re.findall(rb"^k\d+: ", data.read(), re.M))
    return each_reported(status, out, err, keys, b"field k", "keys")


@dataclasses.dataclass
class Hostile:
    """A file made to cost the reader time or memory, measured on tolvane alone."""
    name: str
    arguments: list
    check: Callable
    seconds: float = 1.0  # the time bound; peak RSS may be BASE_RSS plus the message it must write


# Room for the program, its libraries and the reader's own bookkeeping,
# beside the message that a run has to hold.
BASE_RSS = 100 * MIB
HOSTILE_RUNS = 5

HOSTILE_CASES = [
    # Each node's tag expands to about 1 KB, from a 16-byte handle and label.
    Hostile("tag expansion, 4100 points", ["--hostile", "tags", "-n", "4100"], decodes_name("P0004099")),
    Hostile("tag expansion, 160 kB", ["--hostile", "tags", "--kb", "160"], decodes_name(None)),
    Hostile("tag expansion, 900 kB", ["--hostile", "tags", "--kb", "900"], decodes_name(None)),
    # Each handle is new, and every node names the last: neither checking nor finding one may walk them all.
    Hostile("40,000 %TAG directives", ["--hostile", "directives", "--directives", "40000"], decodes_name(None)),
    # The document is large by right, each label repeating the 100 kB name, but written as it is made.
    Hostile("aliases of a 100 kB name", ["--hostile", "alias-scalar"], labels_repeat_alias),
    # So is the message: each error line repeats the 100 kB key.
    Hostile("aliased 100 kB unknown keys", ["--hostile", "alias-keys"], unknown_alias_keys),
    Hostile("50 nests 9999 deep", ["--hostile", "nests", "--nests", "50", "--depth", "9999"],
            unknown_nest_keys, seconds=0.2),
]
SMOKE_HOSTILE = HOSTILE_CASES[:1]

# Inputs without end, which yaml_scan would read forever: tolvane alone, each
# expected to stop reading at the reader's limit (4 GiB minus two bytes, plus
# the one byte that shows the limit passed) and end with status 1.
ENDLESS_CASES = [("endless input (/dev/zero)", "/dev/zero")]
ENDLESS_RUNS = 3
READER_LIMIT = 2**32 - 2


# The same points written as people write them, each file about 8 MB, measured
# per byte against the plain list; checks: (file, exit status, document file,
# message file, the plain list's document) -> (right, what was seen).
def same_document(path, status, out, err, plain):
    """Decoded to the very document of the plain list."""
    if status != 0:
        return False, f"exit {status}"
    same = filecmp.cmp(out, plain, shallow=False)
    return same, "the plain list's document" if same else "a document unlike the plain list's"


def labels_every_point(sample):
    """Decoded, one label per point, `sample` (the start of a name) among them."""
    def check(path, status, out, err, plain):
        with open(path, "rb") as data:
            text = data.read()
        points = text.count(b"- name: ")
        if status != 0:
            return False, f"exit {status}"
        labels = count_in_file(out, b"font-style:italic")
        seen = count_in_file(out, (">" + sample).encode())
        right = labels == points and seen > 0
        return right, f"{labels} labels for {points} points, {seen} of them {sample}"
    return check


def unknown_nest_fields(path, status, out, err, plain):
    """Every nest is read: each is an unknown field of its point, reported on a line of its own."""
    return each_reported(status, out, err, count_in_file(path, b"    nest:"), b"field nest", "nests")


@dataclasses.dataclass
class Shape:
    """The plain point list written in another shape."""
    name: str
    arguments: list
    check: Callable = same_document
    # A smaller file of the same shape for callgrind, where the full one would take minutes there.
    counted: Optional[list] = None


PLAIN_SHAPE = "plain"
SHAPE_POINTS = ["-n", "200000"]
# Nests 9,990 deep leave room below the depth limit for the root, the list and
# the point that hold them; they fill the plain list's size, or a megabyte
# (about fifty of them) for callgrind.
NEST_DEPTH = ["--depth", "9990"]
SHAPES = [
    Shape(PLAIN_SHAPE, SHAPE_POINTS),
    Shape("four-space indentation", SHAPE_POINTS + ["--shape", "indent4"]),
    Shape("items of an indentless sequence", SHAPE_POINTS + ["--shape", "indentless"]),
    Shape('items with their mapping below the "-"', SHAPE_POINTS + ["--shape", "dash-alone"]),
    Shape("a comment line before each item, one after each name", SHAPE_POINTS + ["--shape", "comments"]),
    Shape("names beyond ASCII (Zoë, Łukasz, 李雷)", SHAPE_POINTS + ["--shape", "wide-names"],
          labels_every_point("Zoë")),
    Shape("names of several words (Jane Doe)", SHAPE_POINTS + ["--shape", "spaced-names"],
          labels_every_point("Jane Doe")),
    Shape("single-quoted names", SHAPE_POINTS + ["--shape", "single-quoted"]),
    Shape("double-quoted names", SHAPE_POINTS + ["--shape", "double-quoted"]),
    Shape('quoted keys ("name": P1)', SHAPE_POINTS + ["--shape", "quoted-keys"]),
    Shape("CRLF line ends", SHAPE_POINTS + ["--shape", "crlf"]),
    Shape("flow items {name: P1, x: 1, y: 2}", SHAPE_POINTS + ["--shape", "flow-items"]),
    Shape("a flow sequence of them, [{...}, {...}]", SHAPE_POINTS + ["--shape", "flow-list"]),
    Shape("JSON, an entry a line", SHAPE_POINTS + ["--shape", "json"]),
    Shape("JSON on one line", SHAPE_POINTS + ["--shape", "json-line"]),
    Shape("flow nests 9,990 deep", ["--shape", "flow-nests", "--kb", "8200"] + NEST_DEPTH,
          unknown_nest_fields, ["--shape", "flow-nests", "--kb", "1000"] + NEST_DEPTH),
    Shape("block nests - - - x 9,990 deep", ["--shape", "block-nests", "--kb", "8200"] + NEST_DEPTH,
          unknown_nest_fields, ["--shape", "block-nests", "--kb", "1000"] + NEST_DEPTH),
]
NEST_SHAPES = [shape.name for shape in SHAPES if shape.check is unknown_nest_fields]
SMOKE_SHAPES = [Shape(PLAIN_SHAPE, ["-n", "1000"]), Shape("CRLF line ends", ["-n", "1000", "--shape", "crlf"])]

# The floor besides the shapes' plain list: the plain list of the main table's largest case.
FLOOR_POINTS = ["-n", "1000000"]
# One nest as the whole document at growing depths, and one level for the
# cost of starting: callgrind only.
DEPTHS = [2500, 5000, 10000]
DEPTH_KINDS = [("block", "block-nesting"), ("flow", "nesting")]
CALLGRIND_AT_ONCE = 8


def machine():
    model = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as info:
            for line in info:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    system = platform.system()
    try:
        with open("/etc/os-release", encoding="utf-8") as release:
            for line in release:
                if line.startswith("PRETTY_NAME="):
                    system = line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    return f"{os.cpu_count()} CPUs ({model}), {system} {platform.machine()}"


def build(build_dir):
    configure = ["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"]
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")) and shutil.which("ninja"):
        configure += ["-G", "Ninja"]
    subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "tolvane", "yaml_scan", "floor"], check=True,
                   stdout=subprocess.DEVNULL)
    return (os.path.join(build_dir, "tolvane"), os.path.join(build_dir, "bench", "yaml_scan"),
            os.path.join(build_dir, "bench", "floor"))


def generate(path, arguments):
    subprocess.run([sys.executable, os.path.join(BENCH, "gen_config.py"), "-o", path] + arguments,
                   check=True)


def file_name(folder, name):
    return os.path.join(folder, re.sub(r"[^A-Za-z0-9]+", "_", name).strip("_") + ".yml")


def run_once(argv):
    """Wall time, CPU time (user and system) and exit status of one run, output to /dev/null."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_utime + usage.ru_stime, child.returncode


def capture(argv, folder):
    """Exit status of one run with its document and message kept in files, whose paths it returns too."""
    out, err = os.path.join(folder, "document.out"), os.path.join(folder, "message.err")
    with open(out, "wb") as document, open(err, "wb") as message:
        status = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=document, stderr=message).returncode
    return status, out, err


def peak_rss(argv, folder):
    """Peak resident bytes of one run, and whether it is exact.

    A child's ru_maxrss counts the memory of the process it was forked from,
    here this interpreter, so GNU time, small itself, runs the program when
    installed. Without it the figure is an upper bound.
    """
    if os.access("/usr/bin/time", os.X_OK):
        log = os.path.join(folder, "time.log")
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", log] + argv, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(log, encoding="utf-8") as kib:
            value = int(kib.read().split()[-1]) * 1024
        os.remove(log)
        return value, True
    child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_maxrss * 1024, False


def instructions(argvs, folder):
    """Instructions executed by each command line (callgrind's total), all run at once.

    The counts do not depend on the machine's load, so the runs share it and
    take as long as the slowest. None where valgrind is missing or gave no total.
    """
    if not shutil.which("valgrind"):
        return [None] * len(argvs)
    runs = []
    for number, argv in enumerate(argvs):
        log = os.path.join(folder, f"callgrind.{number}.log")
        child = subprocess.Popen(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                  f"--log-file={log}"] + argv,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        runs.append((child, log))
    counts = []
    for child, log in runs:
        child.wait()
        total = None
        if os.path.exists(log):
            with open(log, encoding="utf-8", errors="replace") as text:
                total = re.search(r"Collected\s*:\s*(\d+)", text.read())
            os.remove(log)
        counts.append(int(total.group(1)) if total else None)
    return counts


def count_writes(argv, folder):
    """write(2) calls on standard output, with the document going to a file; None without strace."""
    if not shutil.which("strace"):
        return None, None
    log = os.path.join(folder, "strace.log")
    document = os.path.join(folder, "document.svg")
    with open(document, "wb") as out:
        subprocess.run(["strace", "-q", "-s", "0", "-e", "trace=write", "-o", log] + argv,
                       stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
    size = os.path.getsize(document)
    os.remove(document)
    if not os.path.exists(log):
        return None, size
    with open(log, encoding="utf-8", errors="replace") as calls:
        lines = calls.readlines()
    os.remove(log)
    # Without its closing line the trace did not run to the end (no ptrace, say).
    if not any(line.startswith("+++ exited") for line in lines):
        return None, size
    return sum(1 for line in lines if line.startswith("write(1,")), size


def measure(case, path, tolvane, scan, runs, folder, callgrind):
    own, base = [], []
    statuses, scan_statuses = set(), set()
    for _ in range(runs):  # alternate, so that drifts of the machine hit both alike
        wall, cpu, status = run_once([tolvane, "-c", path])
        own.append((wall, cpu))
        statuses.add(status)
        if case.scan:
            wall, cpu, status = run_once([scan, path])
            base.append((wall, cpu))
            scan_statuses.add(status)
    own_rss, exact = peak_rss([tolvane, "-c", path], folder)
    base_rss = peak_rss([scan, path], folder)[0] if case.scan else None
    writes, output = count_writes([tolvane, "-c", path], folder)
    size = os.path.getsize(path)
    row = {
        "name": case.name,
        "size": size,
        "own": statistics.median(w for w, _ in own),
        "own_cpu": statistics.median(c for _, c in own),
        # On a shared machine slow spells stretch some runs of either program;
        # the fastest run of each is the one least disturbed.
        "own_best": min(w for w, _ in own),
        "base": None,
        "own_rss": own_rss,
        "base_rss": base_rss,
        "rss_exact": exact,
        "writes": writes,
        "output": output,
        "status": sorted(statuses),
        "expected": case.expected,
        "scan_status": sorted(scan_statuses),
        "own_instructions": None,
        "base_instructions": None,
        "callgrind": case.callgrind and callgrind,
        "note": "",
    }
    if case.scan:
        row.update(base=statistics.median(w for w, _ in base),
                   base_cpu=statistics.median(c for _, c in base),
                   base_best=min(w for w, _ in base))
    row["ok"] = row["status"] == [case.expected] and (not case.scan or row["scan_status"] == [0])
    if case.message:
        _, out, err = capture([tolvane, "-c", path], folder)
        if count_in_file(err, case.message.encode()) == 0:
            row["ok"] = False
            row["note"] = f" (no '{case.message}')"
        os.remove(out)
        os.remove(err)
    if row["callgrind"]:
        row["own_instructions"], row["base_instructions"] = instructions(
            [[tolvane, "-c", path], [scan, path]], folder)
    return row


def run_alone(path, tolvane, runs, folder):
    """The wall times and exit statuses of `runs` runs of tolvane on `path`, then its peak RSS."""
    walls, statuses = [], set()
    for _ in range(runs):
        wall, _, status = run_once([tolvane, "-c", path])
        walls.append(wall)
        statuses.add(status)
    rss, exact = peak_rss([tolvane, "-c", path], folder)
    return walls, statuses, rss, exact


def measure_hostile(case, path, tolvane, runs, folder):
    """Median wall time, peak RSS and the checked outcome of tolvane alone."""
    walls, statuses, rss, exact = run_alone(path, tolvane, runs, folder)
    status, out, err = capture([tolvane, "-c", path], folder)
    statuses.add(status)
    produced = os.path.getsize(out) + os.path.getsize(err)
    # The document goes out as it is made; a message is written in one go, so it must exist whole.
    held = os.path.getsize(err)
    right, seen = case.check(path, status, out, err)
    os.remove(out)
    os.remove(err)
    if len(statuses) > 1:
        right, seen = False, f"exit status varies: {sorted(statuses)}"
    return {"name": case.name, "size": os.path.getsize(path), "own": statistics.median(walls),
            "seconds": case.seconds, "own_rss": rss, "rss_exact": exact, "produced": produced,
            "rss_bound": BASE_RSS + held, "status": sorted(statuses), "right": right,
            "seen": seen, "ok": right}


def measure_endless(name, path, tolvane, runs, folder):
    """Wall time, peak RSS and exit status of tolvane alone; its message goes to /dev/null."""
    walls, statuses, rss, exact = run_alone(path, tolvane, runs, folder)
    return {"name": name, "own": statistics.median(walls), "own_rss": rss, "rss_exact": exact,
            "status": sorted(statuses), "ok": sorted(statuses) == [1]}


def callgrind_batches(argvs, folder):
    """instructions() a few command lines at a time, so that a shared machine keeps some cores."""
    counts = []
    for start in range(0, len(argvs), CALLGRIND_AT_ONCE):
        counts += instructions(argvs[start:start + CALLGRIND_AT_ONCE], folder)
    return counts


def paired(walls, sizes, reference):
    """Per-round ratios of time per byte against the reference: median, lowest and highest."""
    ratios = [(wall / sizes[0]) / (base / sizes[1]) for wall, base in zip(walls, reference)]
    return statistics.median(ratios), min(ratios), max(ratios)


def keep_document(argv, folder, name):
    """Exit status, document and message of one run; the document is kept under `name`."""
    status, out, err = capture(argv, folder)
    kept = os.path.join(folder, name)
    os.replace(out, kept)
    return status, kept, err


def measure_shapes(shapes, floor, tolvane, runs, folder, callgrind, keep):
    """Every shape and the floor on the plain list in turn, `runs` rounds; then checks and counts.

    Each round runs every file once, so that the ratios of a round pair runs
    that a drift of the machine hit alike.
    """
    paths = {}
    for shape in shapes:
        paths[shape.name] = file_name(folder, "shape " + shape.name)
        generate(paths[shape.name], shape.arguments)
    plain = paths[PLAIN_SHAPE]
    commands = {shape.name: [tolvane, "-c", paths[shape.name]] for shape in shapes}
    if floor:
        commands["floor"] = [floor, plain]
    walls = {name: [] for name in commands}
    statuses = {name: set() for name in commands}
    # A first round unrecorded: otherwise the first file of the first round, the plain one, pays for the rest.
    for argv in commands.values():
        run_once(argv)
    for _ in range(runs):
        for name, argv in commands.items():
            wall, _, status = run_once(argv)
            walls[name].append(wall)
            statuses[name].add(status)

    plain_document = keep_document(commands[PLAIN_SHAPE], folder, "plain.svg")[1]
    rows = []
    for shape in shapes:
        path = paths[shape.name]
        status, out, err = capture(commands[shape.name], folder)
        right, seen = shape.check(path, status, out, err, plain_document)
        os.remove(out)
        os.remove(err)
        if len(statuses[shape.name] | {status}) > 1:
            right, seen = False, f"exit status varies: {sorted(statuses[shape.name] | {status})}"
        rss, exact = peak_rss(commands[shape.name], folder)
        rows.append({"name": shape.name, "size": os.path.getsize(path), "walls": walls[shape.name],
                     "status": status, "own_rss": rss, "rss_exact": exact, "right": right, "seen": seen,
                     "ok": right, "counted": None, "counted_size": None})
    floor_row = None
    if floor:
        status, floor_document, _ = keep_document(commands["floor"], folder, "floor.svg")
        same = status == 0 and filecmp.cmp(floor_document, plain_document, shallow=False)
        floor_row = {"name": "floor (plain list)", "size": os.path.getsize(plain), "walls": walls["floor"],
                     "status": status, "own_rss": peak_rss(commands["floor"], folder)[0], "right": same,
                     "seen": "tolvane's document, byte for byte" if same else "NOT tolvane's document",
                     "ok": same, "counted": None, "counted_size": None}
        os.remove(floor_document)
    os.remove(plain_document)

    if callgrind:
        counted = {}
        for shape in shapes:
            path = paths[shape.name]
            if shape.counted:
                path = file_name(folder, "counted " + shape.name)
                generate(path, shape.counted)
            counted[shape.name] = path
        argvs = [[tolvane, "-c", counted[shape.name]] for shape in shapes] + ([[floor, plain]] if floor else [])
        counts = callgrind_batches(argvs, folder)
        for row, shape, count in zip(rows, shapes, counts):
            row["counted"], row["counted_size"] = count, os.path.getsize(counted[shape.name])
            if shape.counted and not keep:
                os.remove(counted[shape.name])
        if floor_row:
            floor_row["counted"], floor_row["counted_size"] = counts[-1], floor_row["size"]
    if not keep:
        for path in paths.values():
            os.remove(path)
    return rows, floor_row


def measure_floor(floor, tolvane, runs, folder, callgrind):
    """tolvane and the floor alternately on the plain list of a million points, and their documents compared."""
    path = file_name(folder, "floor 1M points")
    generate(path, FLOOR_POINTS)
    own, base = [], []
    for _ in range(runs):
        own.append(run_once([tolvane, "-c", path])[0])
        base.append(run_once([floor, path])[0])
    status, own_document, err = keep_document([tolvane, "-c", path], folder, "tolvane.svg")
    os.remove(err)
    floor_status, floor_document, err = keep_document([floor, path], folder, "floor.svg")
    os.remove(err)
    same = status == floor_status == 0 and filecmp.cmp(own_document, floor_document, shallow=False)
    os.remove(own_document)
    os.remove(floor_document)
    counts = callgrind_batches([[tolvane, "-c", path], [floor, path]], folder) if callgrind else [None, None]
    row = {"name": "1M points", "size": os.path.getsize(path), "own": own, "floor": base, "same": same,
           "ratio": paired(own, (1, 1), base), "own_instructions": counts[0], "floor_instructions": counts[1],
           "ok": same}
    os.remove(path)
    return row


def measure_depths(tolvane, folder):
    """Instructions of one nest as the whole document at each depth, less those of one level."""
    argvs, rows = [], []
    for kind, hostile in DEPTH_KINDS:
        for depth in [1] + DEPTHS:
            path = file_name(folder, f"{kind} nest {depth}")
            generate(path, ["--hostile", hostile, "--depth", str(depth)])
            argvs.append([tolvane, "-c", path])
            rows.append({"kind": kind, "depth": depth, "path": path})
    for row, count in zip(rows, callgrind_batches(argvs, folder)):
        row["instructions"] = count
        os.remove(row["path"])
    start = {r["kind"]: r["instructions"] for r in rows if r["depth"] == 1}
    rows = [r for r in rows if r["depth"] != 1]
    for r in rows:
        known = r["instructions"] is not None and start[r["kind"]] is not None
        r["per_level"] = (r["instructions"] - start[r["kind"]]) / (r["depth"] - 1) if known else None
    return rows


def show_table(header, lines, left=(0,)):
    """A Markdown table, numbers aligned right and the columns in `left` left."""
    widths = [max(len(h), *(len(l[i]) for l in lines)) for i, h in enumerate(header)]
    for cells in [header, None] + lines:
        if cells is None:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
            continue
        print("| " + " | ".join(c.ljust(w) if i in left else c.rjust(w)
                                for i, (c, w) in enumerate(zip(cells, widths))) + " |")


def millions(count):
    return f"{count / 1e6:,.0f} M"


def instruction_cell(r):
    if not r["callgrind"]:
        return ""
    own, base = r["own_instructions"], r["base_instructions"]
    if own is None or base is None:
        return "n/a"
    return f"{millions(own)} / {millions(base)} = {own / base:.2f}x"


def cpu_ratio(r):
    if r["base"] is None:
        return "-"
    return f"{r['own_cpu'] / r['base_cpu']:.2f}" if r["base_cpu"] > 0 else "n/a"


def print_table(rows):
    header = ["case", "file MiB", "tolvane s", "yaml_scan s", "ratio", "best ratio", "CPU ratio",
              "tolvane RSS", "yaml_scan RSS", "instructions, tolvane / yaml_scan", "out MiB", "writes",
              "exit"]
    lines = []
    for r in rows:
        writes = "n/a" if r["writes"] is None else str(r["writes"])
        output = "n/a" if r["output"] is None else f"{r['output'] / MIB:.1f}"
        status = ",".join(map(str, r["status"])) + r["note"]
        if not r["ok"] and not r["note"]:
            status += f" (want {r['expected']}, yaml_scan {','.join(map(str, r['scan_status']))})"
        scanned = r["base"] is not None
        lines.append([
            r["name"], f"{r['size'] / MIB:.2f}", f"{r['own']:.4f}",
            f"{r['base']:.4f}" if scanned else "-",
            f"{r['own'] / r['base']:.2f}" if scanned else "-",
            f"{r['own_best'] / r['base_best']:.2f}" if scanned else "-",
            cpu_ratio(r),
            f"{r['own_rss'] / MIB:.1f} MiB = {r['own_rss'] / r['size']:.1f}x",
            f"{r['base_rss'] / MIB:.1f} MiB = {r['base_rss'] / r['size']:.1f}x" if scanned else "-",
            instruction_cell(r), output, writes, status,
        ])
    show_table(header, lines)
    if rows and not all(r["rss_exact"] for r in rows):
        print("(no /usr/bin/time: RSS from wait4, which includes the launching interpreter's memory)")


def print_hostile(rows, runs):
    print(f"\nhostile files, tolvane alone, median of {runs} run(s); RSS bound: {BASE_RSS // MIB} MiB"
          " plus the message the run writes")
    header = ["case", "file kB", "tolvane s", "bound s", "tolvane RSS", "RSS bound", "written MiB", "exit",
              "outcome"]
    lines = [[r["name"], f"{r['size'] / 1000:.0f}", f"{r['own']:.4f}", f"{r['seconds']:g}",
              f"{r['own_rss'] / MIB:.1f} MiB", f"{r['rss_bound'] / MIB:.1f} MiB",
              f"{r['produced'] / MIB:.1f}", ",".join(map(str, r["status"])),
              ("" if r["right"] else "WRONG: ") + r["seen"]] for r in rows]
    show_table(header, lines, left=(0, len(header) - 1))


def print_endless(rows, runs):
    print(f"\ntolvane alone, median of {runs} run(s); RSS as a multiple of the bytes read")
    header = ["case", "tolvane s", "tolvane RSS", "exit"]
    lines = [[r["name"], f"{r['own']:.2f}",
              f"{r['own_rss'] / MIB:.0f} MiB = {r['own_rss'] / (READER_LIMIT + 1):.3f}x",
              ",".join(map(str, r["status"])) + ("" if r["ok"] else " (want 1)")] for r in rows]
    show_table(header, lines)


def seconds_cell(walls):
    return f"{statistics.median(walls):.4f} ({min(walls):.4f}-{max(walls):.4f})"


def ratio_cell(ratio):
    median, low, high = ratio
    return f"{median:.2f} ({low:.2f}-{high:.2f})"


def counted_cell(r, plain):
    if r["counted"] is None:
        return "n/a", "n/a"
    shown = millions(r["counted"])
    if r["counted_size"] != r["size"]:
        shown += f" ({r['counted_size'] / 1e6:.1f} MB file)"
    if plain["counted"] is None:
        return shown, "n/a"
    return shown, f"{(r['counted'] / r['counted_size']) / (plain['counted'] / plain['counted_size']):.2f}"


def print_shapes(rows, floor_row, runs, callgrind):
    """Time and instructions per byte of each shape against the plain list, the floor last."""
    print(f"\nthe same points in other shapes, tolvane; median of {runs} round(s) (lowest-highest), each"
          " round running every file once; per byte: time per byte over the plain list's, paired by round")
    plain = rows[0]
    header = ["shape", "file MB", "tolvane s", "per byte vs plain"]
    if callgrind:
        header += ["instructions", "per byte vs plain, instructions"]
    header += ["peak RSS", "exit", "outcome"]
    lines = []
    for r in rows + ([floor_row] if floor_row else []):
        cells = [r["name"], f"{r['size'] / 1e6:.2f}", seconds_cell(r["walls"]),
                 ratio_cell(paired(r["walls"], (r["size"], plain["size"]), plain["walls"]))]
        if callgrind:
            cells += counted_cell(r, plain)
        cells += [f"{r['own_rss'] / MIB:.1f} MiB = {r['own_rss'] / r['size']:.1f}x", str(r["status"]),
                  ("" if r["right"] else "WRONG: ") + r["seen"]]
        lines.append(cells)
    show_table(header, lines, left=(0, len(header) - 1))


def print_floor(row, runs):
    print(f"\ntolvane against the floor (bench/floor.cpp) on the plain list, median of {runs} paired run(s)"
          " (lowest-highest)")
    header = ["case", "file MiB", "tolvane s", "floor s", "ratio", "instructions, tolvane / floor", "documents"]
    own, base = row["own_instructions"], row["floor_instructions"]
    counted = "n/a" if own is None or base is None else f"{millions(own)} / {millions(base)} = {own / base:.2f}x"
    show_table(header, [[row["name"], f"{row['size'] / MIB:.2f}", seconds_cell(row["own"]),
                         seconds_cell(row["floor"]), ratio_cell(row["ratio"]), counted,
                         "equal" if row["same"] else "DIFFER"]])


def print_depths(rows):
    print("\none nest as the whole document, tolvane; instructions (callgrind) less those of one level")
    header = ["nest", "levels", "instructions", "per level", f"per level vs {DEPTHS[0]:,} levels"]
    first = {r["kind"]: r["per_level"] for r in rows if r["depth"] == DEPTHS[0]}
    lines = []
    for r in rows:
        known = r["per_level"] is not None and first[r["kind"]]
        lines.append([r["kind"], f"{r['depth']:,}", "n/a" if r["instructions"] is None else millions(r["instructions"]),
                      "n/a" if r["per_level"] is None else f"{r['per_level']:,.0f}",
                      f"{r['per_level'] / first[r['kind']]:.2f}" if known else "n/a"])
    show_table(header, lines)


def print_shape_targets(shape_rows, floor_1m, depth_rows):
    checks = []

    def at_most(text, value, limit, shown=None):
        checks.append((text, shown if shown is not None else f"{value:.2f}", value <= limit))

    plain = shape_rows[0] if shape_rows else None
    for r in shape_rows[1:]:
        limit = 3.0 if r["name"] in NEST_SHAPES else 1.5
        median = paired(r["walls"], (r["size"], plain["size"]), plain["walls"])[0]
        shown = f"{median:.2f}"
        if r["counted"] is not None and plain["counted"] is not None:
            shown += f" (instructions {counted_cell(r, plain)[1]})"
        at_most(f"{r['name']}: per byte at most {limit:g}x the plain list", median, limit, shown)
    if floor_1m:
        at_most("1M points: wall time at most 1.3x the floor", floor_1m["ratio"][0], 1.3)
    for kind in dict.fromkeys(r["kind"] for r in depth_rows):
        levels = [r for r in depth_rows if r["kind"] == kind and r["per_level"] is not None]
        if len(levels) > 1:
            growth = levels[-1]["per_level"] / levels[0]["per_level"]
            at_most(f"{kind} nests: depth linear, per level at {levels[-1]['depth']:,} levels at most 1.25x"
                    f" that at {levels[0]['depth']:,}", growth, 1.25)
    if checks:
        print()
    for text, shown, met in checks:
        print(f"{'pass' if met else 'FAIL'}  {text}: {shown}")


def print_targets(rows, hostile_rows, endless_rows):
    by = {r["name"]: r for r in rows}
    checks = []  # text, value shown, whether met

    def at_most(text, value, limit, shown=None):
        checks.append((text, shown if shown is not None else f"{value:.3f}", value <= limit))

    big = by.get("1M points")
    if big:
        if big["base"] is not None:
            at_most("1M points: wall time at most 0.13x yaml_scan", big["own"] / big["base"], 0.13)
        if big["own_instructions"] is not None:
            own, base = big["own_instructions"], big["base_instructions"]
            at_most("1M points: at most 1,600 M instructions", own, 1600e6,
                    f"{millions(own)}, yaml_scan {millions(base)}, ratio {own / base:.2f}")
        at_most("1M points: peak RSS at most 1.9x the file", big["own_rss"] / big["size"], 1.9)
        if "100k points" in by:
            at_most("100k -> 1M points: time grows at most 11x", big["own"] / by["100k points"]["own"], 11)
    for name, limit in (("nesting 10000 levels", 0.020), ("nesting 100000 levels", 0.050)):
        if name in by:
            at_most(f"{name}: under {limit * 1000:.0f} ms", by[name]["own"], limit,
                    f"{by[name]['own'] * 1000:.1f} ms")
    for r in hostile_rows:
        at_most(f"{r['name']}: under {r['seconds']:g} s", r["own"], r["seconds"])
        if r["rss_exact"]:
            at_most(f"{r['name']}: peak RSS at most {r['rss_bound'] / MIB:.1f} MiB", r["own_rss"],
                    r["rss_bound"], f"{r['own_rss'] / MIB:.1f} MiB")
        checks.append((f"{r['name']}: outcome", r["seen"], r["right"]))
    for r in endless_rows:
        if r["rss_exact"]:
            # The content read, and a little for the program itself.
            at_most(f"{r['name']}: peak RSS at most the limit plus 64 MiB", r["own_rss"] / MIB,
                    (READER_LIMIT + 1) / MIB + 64, f"{r['own_rss'] / MIB:.0f} MiB")
    if checks:
        print()
    for text, shown, met in checks:
        print(f"{'pass' if met else 'FAIL'}  {text}: {shown}")


def run_shapes(args, tolvane, floor, runs, folder):
    """The shapes, the floor and the depths, as far as --smoke, --only and --no-callgrind leave them; printed."""
    def chosen(name):
        return not args.only or args.only in name

    callgrind = not args.no_callgrind and not args.smoke
    shapes = [shape for shape in (SMOKE_SHAPES if args.smoke else SHAPES) if chosen("shapes " + shape.name)]
    if shapes and shapes[0].name != PLAIN_SHAPE:
        shapes.insert(0, SMOKE_SHAPES[0] if args.smoke else SHAPES[0])  # the yardstick of the rest
    shape_rows, floor_row, floor_1m, depth_rows = [], None, None, []
    if shapes:
        shape_rows, floor_row = measure_shapes(shapes, floor, tolvane, runs, folder, callgrind, args.keep)
        print_shapes(shape_rows, floor_row, runs, callgrind)
    if floor and not args.smoke and chosen("floor 1M points"):
        floor_1m = measure_floor(floor, tolvane, runs, folder, callgrind)
        print_floor(floor_1m, runs)
    if callgrind and chosen("depths of nests"):
        depth_rows = measure_depths(tolvane, folder)
        print_depths(depth_rows)
    return shape_rows, floor_row, floor_1m, depth_rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--smoke", action="store_true", help="1k points and one hostile case, one run each")
    parser.add_argument("--runs", type=int, default=11, help="runs of each program per case (default 11)")
    parser.add_argument("--no-callgrind", action="store_true",
                        help="skip the instruction counts (minutes on the 1M-point file)")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-bench"),
                        help="Release build folder (default: build-bench in the checkout)")
    parser.add_argument("--tolvane", help="use this binary, do not build (needs --scan)")
    parser.add_argument("--scan", help="use this yaml_scan, do not build (needs --tolvane)")
    parser.add_argument("--floor", help="with --tolvane: use this floor (without it, no floor rows)")
    parser.add_argument("--only", help="run only the cases whose name contains this text")
    parser.add_argument("--keep", action="store_true", help="keep the generated files and say where")
    args = parser.parse_args()
    if bool(args.tolvane) != bool(args.scan):
        parser.error("--tolvane and --scan go together")
    if args.floor and not args.tolvane:
        parser.error("--floor goes with --tolvane and --scan")

    started = time.perf_counter()
    if args.tolvane:
        tolvane, scan = os.path.abspath(args.tolvane), os.path.abspath(args.scan)
        floor = os.path.abspath(args.floor) if args.floor else None
    else:
        tolvane, scan, floor = build(os.path.abspath(args.build_dir))
    cases = SMOKE_CASES if args.smoke else CASES
    hostile = SMOKE_HOSTILE if args.smoke else HOSTILE_CASES
    endless = [] if args.smoke else ENDLESS_CASES
    if args.only:
        cases = [c for c in cases if args.only in c.name]
        hostile = [c for c in hostile if args.only in c.name]
        endless = [c for c in endless if args.only in c[0]]
    runs = 1 if args.smoke else args.runs

    folder = tempfile.mkdtemp(prefix="tolvane-bench-")
    rows, hostile_rows, endless_rows = [], [], []
    shape_rows, floor_row, floor_1m = [], None, None
    try:
        print(f"machine: {machine()}")
        print(f"median of {runs} run(s) each, alternating; ratio: wall time tolvane/yaml_scan;"
              " best ratio: of the fastest run of each; CPU ratio: user+system time;"
              " RSS: peak, as a multiple of the file size; instructions: callgrind's totals;"
              " -: yaml_scan not run")
        print()
        for case in cases:
            path = file_name(folder, case.name)
            generate(path, case.arguments)
            rows.append(measure(case, path, tolvane, scan, runs, folder, not args.no_callgrind))
            if not args.keep:
                os.remove(path)
        if rows:
            print_table(rows)
        hostile_runs = min(runs, HOSTILE_RUNS)
        for case in hostile:
            path = file_name(folder, case.name)
            generate(path, case.arguments)
            hostile_rows.append(measure_hostile(case, path, tolvane, hostile_runs, folder))
            if not args.keep:
                os.remove(path)
        if hostile_rows:
            print_hostile(hostile_rows, hostile_runs)
        endless_runs = min(runs, ENDLESS_RUNS)
        endless_rows = [measure_endless(name, path, tolvane, endless_runs, folder)
                        for name, path in endless]
        if endless_rows:
            print_endless(endless_rows, endless_runs)
        shape_rows, floor_row, floor_1m, depth_rows = run_shapes(args, tolvane, floor, runs, folder)
        print_targets(rows, hostile_rows, endless_rows)
        print_shape_targets(shape_rows, floor_1m, depth_rows)
        print(f"\nsuite: {time.perf_counter() - started:.0f} s")
    finally:
        if args.keep:
            print(f"\ngenerated files kept in {folder}")
        else:
            shutil.rmtree(folder, ignore_errors=True)
    bad = [r["name"] for r in rows + hostile_rows + endless_rows + shape_rows if not r["ok"]]
    bad += [f"floor, {r['name']}" for r in (floor_row, floor_1m) if r and not r["ok"]]
    if bad:
        print(f"\nunexpected exit status or outcome: {', '.join(bad)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
