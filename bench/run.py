#!/usr/bin/env python3
"""Benchmarks tolvane against a bare libyaml scan: builds in Release, generates the files, prints the table.

    bench/run.py            the whole suite (about a minute and a half)
    bench/run.py --smoke    1k points, one run of each program
"""

import argparse
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BENCH = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH)
MIB = 1024 * 1024

# name, generator arguments, tolvane's expected exit status
CASES = [
    ("1k points", ["-n", "1000"], 0),
    ("100k points", ["-n", "100000"], 0),
    ("1M points", ["-n", "1000000"], 0),
    ("100k, 5% aliases, 5% merges", ["-n", "100000", "--alias-share", "0.05", "--merge-share", "0.05"], 0),
    ("100k, 40-byte labels", ["-n", "100000", "--label-length", "40"], 0),
    # the deepest flow nesting the reader accepts (the document is no mapping), then one more
    ("nesting 10000 levels", ["--hostile", "nesting", "--depth", "10000"], 1),
    ("nesting 10001 levels", ["--hostile", "nesting", "--depth", "10001"], 1),
    ("alias list over the limit", ["--hostile", "aliases"], 1),
    ("50 MiB scalar", ["--hostile", "scalar", "--scalar-mib", "50"], 0),
]
SMOKE_CASES = CASES[:1]

# Inputs without end, which yaml_scan would read forever: tolvane alone, each
# expected to stop reading at the reader's limit (4 GiB minus two bytes, plus
# the one byte that shows the limit passed) and end with status 1.
ENDLESS_CASES = [("endless input (/dev/zero)", "/dev/zero")]
ENDLESS_RUNS = 3
READER_LIMIT = 2**32 - 2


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
    subprocess.run(["cmake", "--build", build_dir, "--target", "tolvane", "yaml_scan"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "tolvane"), os.path.join(build_dir, "bench", "yaml_scan")


def generate(path, arguments):
    subprocess.run([sys.executable, os.path.join(BENCH, "gen_config.py"), "-o", path] + arguments,
                   check=True)


def run_once(argv):
    """Wall time, CPU time (user and system) and exit status of one run, output to /dev/null."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_utime + usage.ru_stime, child.returncode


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


def measure(name, path, expected, tolvane, scan, runs, folder):
    own, base = [], []
    statuses, scan_statuses = set(), set()
    for _ in range(runs):  # alternate, so that drifts of the machine hit both alike
        wall, cpu, status = run_once([tolvane, "-c", path])
        own.append((wall, cpu))
        statuses.add(status)
        wall, cpu, status = run_once([scan, path])
        base.append((wall, cpu))
        scan_statuses.add(status)
    own_rss, exact = peak_rss([tolvane, "-c", path], folder)
    base_rss, _ = peak_rss([scan, path], folder)
    writes, output = count_writes([tolvane, "-c", path], folder)
    size = os.path.getsize(path)
    row = {
        "name": name,
        "size": size,
        "own": statistics.median(w for w, _ in own),
        "base": statistics.median(w for w, _ in base),
        "own_cpu": statistics.median(c for _, c in own),
        "base_cpu": statistics.median(c for _, c in base),
        # On a shared machine slow spells stretch some runs of either program;
        # the fastest run of each is the one least disturbed.
        "own_best": min(w for w, _ in own),
        "base_best": min(w for w, _ in base),
        "own_rss": own_rss,
        "base_rss": base_rss,
        "rss_exact": exact,
        "writes": writes,
        "output": output,
        "status": sorted(statuses),
        "expected": expected,
        "scan_status": sorted(scan_statuses),
    }
    row["ok"] = row["status"] == [expected] and row["scan_status"] == [0]
    return row


def measure_endless(name, path, tolvane, runs, folder):
    """Wall time, peak RSS and exit status of tolvane alone; its message goes to /dev/null."""
    walls, statuses = [], set()
    for _ in range(runs):
        wall, _, status = run_once([tolvane, "-c", path])
        walls.append(wall)
        statuses.add(status)
    rss, exact = peak_rss([tolvane, "-c", path], folder)
    return {"name": name, "own": statistics.median(walls), "own_rss": rss, "rss_exact": exact,
            "status": sorted(statuses), "ok": sorted(statuses) == [1]}


def print_endless(rows, runs):
    print(f"\ntolvane alone, median of {runs} run(s); RSS as a multiple of the bytes read")
    header = ["case", "tolvane s", "tolvane RSS", "exit"]
    lines = [[r["name"], f"{r['own']:.2f}",
              f"{r['own_rss'] / MIB:.0f} MiB = {r['own_rss'] / (READER_LIMIT + 1):.3f}x",
              ",".join(map(str, r["status"])) + ("" if r["ok"] else " (want 1)")] for r in rows]
    widths = [max(len(h), *(len(l[i]) for l in lines)) for i, h in enumerate(header)]
    for cells in [header, None] + lines:
        if cells is None:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
            continue
        print("| " + " | ".join(c.ljust(w) if i == 0 else c.rjust(w)
                                for i, (c, w) in enumerate(zip(cells, widths))) + " |")


def print_table(rows):
    header = ["case", "file MiB", "tolvane s", "yaml_scan s", "ratio", "best ratio", "CPU ratio",
              "tolvane RSS",
              "yaml_scan RSS", "out MiB", "writes", "exit"]
    lines = []
    for r in rows:
        writes = "n/a" if r["writes"] is None else str(r["writes"])
        output = "n/a" if r["output"] is None else f"{r['output'] / MIB:.1f}"
        status = ",".join(map(str, r["status"]))
        if not r["ok"]:
            status += f" (want {r['expected']}, yaml_scan {','.join(map(str, r['scan_status']))})"
        lines.append([
            r["name"], f"{r['size'] / MIB:.2f}", f"{r['own']:.4f}", f"{r['base']:.4f}",
            f"{r['own'] / r['base']:.2f}", f"{r['own_best'] / r['base_best']:.2f}",
            f"{r['own_cpu'] / r['base_cpu']:.2f}" if r["base_cpu"] > 0 else "n/a",
            f"{r['own_rss'] / MIB:.1f} MiB = {r['own_rss'] / r['size']:.1f}x",
            f"{r['base_rss'] / MIB:.1f} MiB = {r['base_rss'] / r['size']:.1f}x",
            output, writes, status,
        ])
    widths = [max(len(h), *(len(l[i]) for l in lines)) for i, h in enumerate(header)]
    def show(cells):
        print("| " + " | ".join(c.ljust(w) if i == 0 else c.rjust(w)
                                for i, (c, w) in enumerate(zip(cells, widths))) + " |")
    show(header)
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for l in lines:
        show(l)
    if rows and not all(r["rss_exact"] for r in rows):
        print("(no /usr/bin/time: RSS from wait4, which includes the launching interpreter's memory)")


def print_targets(rows):
    by = {r["name"]: r for r in rows}
    checks = []
    if "1M points" in by:
        big = by["1M points"]
        checks.append(("1M points: time at most 1.3x yaml_scan", big["own"] / big["base"], 1.3))
        checks.append(("1M points: peak RSS at most 6x the file", big["own_rss"] / big["size"], 6))
        if "100k points" in by:
            checks.append(("100k -> 1M points: time grows at most 11x",
                           big["own"] / by["100k points"]["own"], 11))
    for name in ("nesting 10000 levels", "nesting 10001 levels", "alias list over the limit"):
        if name in by:
            checks.append((f"{name}: under 0.2 s", by[name]["own"], 0.2))
    for name, _ in ENDLESS_CASES:
        if name in by and by[name]["rss_exact"]:
            # The content read, and a little for the program itself.
            checks.append((f"{name}: peak RSS at most the limit plus 64 MiB",
                           by[name]["own_rss"] / MIB, (READER_LIMIT + 1) / MIB + 64))
    if checks:
        print()
    for text, value, limit in checks:
        print(f"{'met   ' if value <= limit else 'MISSED'} {text}: {value:.3f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--smoke", action="store_true", help="1k points, one run each")
    parser.add_argument("--runs", type=int, default=11, help="runs of each program per case (default 11)")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-bench"),
                        help="Release build folder (default: build-bench in the checkout)")
    parser.add_argument("--tolvane", help="use this binary, do not build (needs --scan)")
    parser.add_argument("--scan", help="use this yaml_scan, do not build (needs --tolvane)")
    parser.add_argument("--only", help="run only the cases whose name contains this text")
    parser.add_argument("--keep", action="store_true", help="keep the generated files and say where")
    args = parser.parse_args()
    if bool(args.tolvane) != bool(args.scan):
        parser.error("--tolvane and --scan go together")

    if args.tolvane:
        tolvane, scan = os.path.abspath(args.tolvane), os.path.abspath(args.scan)
    else:
        tolvane, scan = build(os.path.abspath(args.build_dir))
    cases = SMOKE_CASES if args.smoke else CASES
    endless = [] if args.smoke else ENDLESS_CASES
    if args.only:
        cases = [c for c in cases if args.only in c[0]]
        endless = [c for c in endless if args.only in c[0]]
    runs = 1 if args.smoke else args.runs

    folder = tempfile.mkdtemp(prefix="tolvane-bench-")
    rows = []
    try:
        print(f"machine: {machine()}")
        print(f"median of {runs} run(s) each, alternating; ratio: wall time tolvane/yaml_scan;"
              " best ratio: of the fastest run of each; CPU ratio: user+system time;"
              " RSS: peak, as a multiple of the file size")
        print()
        for name, arguments, expected in cases:
            path = os.path.join(folder, name.replace(" ", "_").replace("%", "pc").replace(",", "") + ".yml")
            generate(path, arguments)
            rows.append(measure(name, path, expected, tolvane, scan, runs, folder))
            if not args.keep:
                os.remove(path)
        if rows:
            print_table(rows)
        endless_runs = min(runs, ENDLESS_RUNS)
        endless_rows = [measure_endless(name, path, tolvane, endless_runs, folder)
                        for name, path in endless]
        if endless_rows:
            print_endless(endless_rows, endless_runs)
        rows += endless_rows
        print_targets(rows)
    finally:
        if args.keep:
            print(f"\ngenerated files kept in {folder}")
        else:
            shutil.rmtree(folder, ignore_errors=True)
    bad = [r["name"] for r in rows if not r["ok"]]
    if bad:
        print(f"\nunexpected exit status: {', '.join(bad)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
