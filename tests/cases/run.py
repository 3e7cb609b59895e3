#!/usr/bin/env python3
"""Runs end-to-end cases against a tolvane binary.

Each case gives the arguments, the files of a fresh working directory and the
expected exit status, standard output and standard error.  Usage:

    run.py BINARY [CASES.json ...] [-k TEXT] [-v]

Without CASES files, cases.json beside this script is run (the large
generated sets beside it, such as mutations.json.xz, run only when named);
a file whose name ends in .xz is read through xz.  -k keeps the cases whose
name contains TEXT; -v shows every case.  Cases run in parallel.  The last
line printed is "N passed, M failed".

Placeholders in the expectations: {CWD} is the case's working directory,
{TIME} the date and time of a fatal line, {GENERATOR} the generator comment of
an SVG document.  A text stored as {"b64": ...} holds raw bytes.
"""
import base64, difflib, json, lzma, os, re, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

TIME_RE = re.compile(rb"^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} ")
GEN_RE = re.compile(rb"^<!-- (?:(?!--).)+ -->$")


def raw(v):
    if v is None:
        return None
    if isinstance(v, dict):
        return base64.b64decode(v["b64"])
    return v.encode()


def normalise(out, err, cwd):
    lines = out.split(b"\n")
    if len(lines) > 2 and lines[0] == b'<?xml version="1.0"?>' and GEN_RE.match(lines[1]):
        lines[1] = b"{GENERATOR}"
    out = b"\n".join(lines)
    err = TIME_RE.sub(b"{TIME} ", err, count=1)
    c = cwd.encode()
    return out.replace(c, b"{CWD}"), err.replace(c, b"{CWD}")


def load(path):
    """The cases of one file, read through xz when its name ends in .xz."""
    with (lzma.open(path, "rt") if path.endswith(".xz") else open(path)) as f:
        return json.load(f)


def lay_out(case, d):
    for name in case.get("dirs", []):
        os.makedirs(os.path.join(d, name), exist_ok=True)
    for name, body in case.get("files", {}).items():
        p = os.path.join(d, name)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "wb") as f:
            f.write(raw(body))
    for name, target in case.get("links", {}).items():
        os.symlink(target, os.path.join(d, name))


def run_case(binary, case):
    with tempfile.TemporaryDirectory(prefix="tolvane-case-") as d:
        d = os.path.realpath(d)
        lay_out(case, d)
        env = {k: v for k, v in os.environ.items() if k != "PWD"}
        env["TZ"] = "UTC"
        if "pwd" in case:
            if case["pwd"] is not None:
                env["PWD"] = case["pwd"].replace("{CWD}", d)
        else:
            env["PWD"] = d
        argv = [case.get("argv0", "tolvane")] + [a.replace("{CWD}", d) for a in case["args"]]
        stdout = subprocess.PIPE
        sink = None
        if case.get("stdout_to"):
            sink = open(case["stdout_to"], "wb")
            stdout = sink
        try:
            p = subprocess.run(argv, executable=os.path.abspath(binary), cwd=d, env=env,
                               stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                               timeout=case.get("timeout", 20))
        finally:
            if sink:
                sink.close()
        out, err = normalise(p.stdout or b"", p.stderr, d)
        return p.returncode, out, err


def compare(case, status, out, err):
    problems = []
    if status != case["status"]:
        problems.append(f"status {status}, expected {case['status']}")
    for label, got, want, want_re in (("stdout", out, raw(case.get("stdout")), case.get("stdout_re")),
                                      ("stderr", err, raw(case.get("stderr")), case.get("stderr_re"))):
        if want_re is not None:
            if not re.fullmatch(want_re.encode(), got, re.S):
                problems.append(f"{label} does not match /{want_re}/:\n    {got[:600]!r}")
        elif want is not None and got != want:
            diff = difflib.unified_diff(want.decode("utf-8", "backslashreplace").splitlines(True),
                                        got.decode("utf-8", "backslashreplace").splitlines(True),
                                        "expected " + label, "actual " + label, n=2)
            problems.append("".join(list(diff)[:60]))
    return problems


def main(argv):
    verbose = "-v" in argv
    argv = [a for a in argv if a != "-v"]
    keep = None
    if "-k" in argv:
        i = argv.index("-k")
        keep = argv[i + 1]
        del argv[i:i + 2]
    if not argv:
        print(__doc__)
        return 2
    binary, files = argv[0], argv[1:]
    if not files:
        files = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases.json")]
    cases = [c for f in files for c in load(f)]
    if keep:
        cases = [c for c in cases if keep in c["name"]]
    def check(case):
        try:
            return case, compare(case, *run_case(binary, case))
        except subprocess.TimeoutExpired:
            return case, ["timed out"]

    passed = failed = 0
    with ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        results = list(pool.map(check, cases))
    for case, problems in results:
        if problems:
            failed += 1
            print(f"FAIL {case['name']}  args={case['args']!r}")
            for p in problems:
                print("  " + p.replace("\n", "\n  "))
        else:
            passed += 1
            if verbose:
                print(f"ok   {case['name']}")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
