#!/usr/bin/env python3
"""The playground in headless Chromium: its engine against the end-to-end cases, and the page itself.

    playground_test.py SOURCE_DIR CASES_DIR SCREENSHOT

Builds the page with web/build.sh and serves it on a local port to headless
Chromium, driven over its DevTools pipe. A check page runs, on the engine,
every case of cases.json that runs on one configuration file with no
arguments and a fixed sample of mutations.json.xz; each must end as the cases
expect (the fatal line's time stamp aside). The playground itself must open
on compass.yml with its frame and axes in the preview's pixels (the screenshot
is saved as SCREENSHOT), show a broken configuration's message with its line
marked, insert spaces for the tab key, and fit a phone's width.

Exit status 0 on success, 1 on a failure, 77 when Emscripten or Chromium is missing.
"""
import base64
import functools
import http.server
import importlib.util
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import threading

from render_test import Image, check_compass_pixels, chromium_command

SKIP = 77
MUTATION_SAMPLE = 500
SIZE_BUDGET = 400 * 1024
VIEWPORT = (1280, 900)
PHONE = (390, 844)
WAIT_SECONDS = 120
# A point whose x is no number: the reader names its line, the tenth.
BROKEN_LINE = 10


def load_runner(conformance):
    """The case runner, for its reading of expectations and its placeholders."""
    spec = importlib.util.spec_from_file_location("conformance_run", os.path.join(conformance, "run.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def single_file_cases(cases):
    """The cases that run on tolvane.yml alone, without arguments or other set-up."""
    plain = {"name", "args", "files", "status", "stdout", "stderr"}
    return [c for c in cases if c["args"] == [] and list(c["files"]) == ["tolvane.yml"] and set(c) <= plain]


def sample_mutations(runner, conformance, known_file):
    """Every n-th generated case whose outcome the program agrees with, MUTATION_SAMPLE in all."""
    cases = single_file_cases(runner.load(os.path.join(conformance, "mutations.json.xz")))
    with open(known_file) as f:
        known = {line.strip() for line in f if line.strip() and not line.startswith("#")}
    agreed = [c for c in cases if c["name"] not in known]
    step = max(1, len(agreed) // MUTATION_SAMPLE)
    return agreed[::step][:MUTATION_SAMPLE]


def build(source):
    p = subprocess.run(["sh", os.path.join(source, "web", "build.sh")], capture_output=True, text=True)
    if p.returncode != 0:
        raise AssertionError("web/build.sh failed with status %d:\n%s" % (p.returncode, (p.stdout + p.stderr)[-3000:]))
    dist = os.path.join(source, "web", "dist")
    size = sum(os.path.getsize(os.path.join(dist, n)) for n in ("tolvane-core.js", "tolvane-core.wasm"))
    if size >= SIZE_BUDGET:
        raise AssertionError("engine is %d bytes, over the budget of %d" % (size, SIZE_BUDGET))
    return dist, size


def lay_out_site(site, dist, source, cases):
    shutil.copytree(dist, site, dirs_exist_ok=True)
    for name in ("check.html", "check.js"):
        shutil.copy(os.path.join(source, "tests", "playground", name), site)
    inputs = [base64.b64encode(c["input"]).decode() for c in cases]
    with open(os.path.join(site, "cases.js"), "w") as f:
        f.write("globalThis.engineCases = %s;\n" % json.dumps(inputs))


class Server:
    """A static server of one folder on a free local port, for as long as the with block lasts."""

    def __init__(self, folder):
        handler = functools.partial(Quiet, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]

    def __enter__(self):
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *_):
        self.httpd.shutdown()
        self.httpd.server_close()


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *_):
        pass


class Browser:
    """Headless Chromium over its DevTools pipe (descriptors 3 and 4 on its side), for as long as
    the with block lasts: pages opened, scripts evaluated in them, screenshots taken."""

    def __init__(self, tmp):
        commands_read, self.commands = os.pipe()
        self.replies, replies_write = os.pipe()
        self.buffer, self.last_id = b"", 0
        command = chromium_command(tmp, "--remote-debugging-pipe", "about:blank")
        self.process = subprocess.Popen(
            ["sh", "-c", 'exec "$@" 3<&%d 4>&%d' % (commands_read, replies_write), "sh"] + command,
            pass_fds=(commands_read, replies_write), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(commands_read)
        os.close(replies_write)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.process.kill()
        self.process.wait()
        os.close(self.commands)
        os.close(self.replies)

    def _message(self):
        while b"\0" not in self.buffer:
            ready, _, _ = select.select([self.replies], [], [], WAIT_SECONDS)
            chunk = os.read(self.replies, 1 << 16) if ready else b""
            if not chunk:
                raise AssertionError("chromium went quiet or ended (status %s)" % self.process.poll())
            self.buffer += chunk
        message, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(message)

    def send(self, method, session=None, **params):
        self.last_id += 1
        message = {"id": self.last_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.commands, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._message()
            if reply.get("id") == self.last_id:
                if "error" in reply:
                    raise AssertionError("%s: %s" % (method, reply["error"]))
                return reply["result"]

    def open(self, url, size):
        """A new page of the given viewport size, once url has loaded in it; its session."""
        target = self.send("Target.createTarget", url="about:blank")["targetId"]
        session = self.send("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.resize(session, size)
        self.send("Page.enable", session)
        self.send("Page.navigate", session, url=url)
        while True:
            event = self._message()
            if event.get("sessionId") == session and event.get("method") == "Page.loadEventFired":
                return session

    def resize(self, session, size):
        self.send("Emulation.setDeviceMetricsOverride", session, width=size[0], height=size[1],
                  deviceScaleFactor=1, mobile=False)

    def evaluate(self, session, expression):
        """The value of expression in the page, a promise awaited."""
        result = self.send("Runtime.evaluate", session, expression=expression, awaitPromise=True,
                           returnByValue=True, timeout=WAIT_SECONDS * 1000)
        if "exceptionDetails" in result:
            raise AssertionError("%s: %s" % (expression[:80], result["exceptionDetails"]))
        return result["result"].get("value")

    def screenshot(self, session, path):
        data = self.send("Page.captureScreenshot", session, format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))


# Resolves once the page shows a document, to where it shows it.
PREVIEW_BOX = """new Promise((resolve) => {
  const look = () => {
    const svg = document.querySelector("#preview svg");
    if (!svg) return setTimeout(look, 20);
    const box = svg.getBoundingClientRect();
    resolve({example: document.getElementById("example").value, x: box.x, y: box.y,
             width: box.width, height: box.height, elements: [...svg.children].map((e) => e.nodeName)});
  };
  look();
})"""


def case_problems(runner, cases, results):
    problems = []
    if len(results) != len(cases):
        return ["%d results for %d cases" % (len(results), len(cases))]
    for case, got in zip(cases, results):
        # The page has no working directory to hide: it is named by a text that no output holds.
        stdout, stderr = runner.normalise(base64.b64decode(got["stdout"]), base64.b64decode(got["stderr"]),
                                         "\0no working directory\0")
        status = got["status"]
        if status != case["status"]:
            problems.append("case %r: status %d, expected %d" % (case["name"], status, case["status"]))
        for stream, text, expected in (("stdout", stdout, case["stdout"]), ("stderr", stderr, case["stderr"])):
            expected = runner.raw(expected)
            if text != expected:
                at = next((i for i, (a, b) in enumerate(zip(text, expected)) if a != b), min(len(text), len(expected)))
                problems.append("case %r: %s differs from byte %d on: %r, expected %r"
                                % (case["name"], stream, at, text[at:at + 120], expected[at:at + 120]))
    return problems


def page_problems(shown, driven, phone_width):
    problems = []
    message, tab = driven["message"], driven["tab"]
    if shown["example"] != "compass.yml":
        problems.append("the page opens on %r, not compass.yml" % shown["example"])
    if shown["elements"][:3] != ["rect", "line", "line"]:
        problems.append("the preview holds %r" % shown["elements"])
    if "line %d: cannot unmarshal" % BROKEN_LINE not in message["text"]:
        problems.append("the broken configuration shows %r" % message["text"])
    if not message["visible"] or message["markedLines"] != [BROKEN_LINE] or message["bands"] != 1:
        problems.append("the broken line is not marked alone: %r" % message)
    if not message["downloadDisabled"]:
        problems.append("download stays enabled without a document")
    if tab != {"value": "a:\n  b", "focused": True}:
        problems.append("tab in the editor gives %r" % tab)
    if phone_width > PHONE[0]:
        problems.append("at a phone's width of %d the page is %d wide" % (PHONE[0], phone_width))
    return problems


def screenshot_problems(shot, box):
    """The compass's frame and axes, found in the screenshot where the page placed the preview."""
    with open(shot, "rb") as f:
        image = Image(f.read())
    left, top = round(box["x"]), round(box["y"])

    class Preview:
        width, height = round(box["width"]), round(box["height"])

        @staticmethod
        def dark(x, y):
            return image.dark(left + x, top + y)

    if left + Preview.width > image.width or top + Preview.height > image.height:
        return ["the preview at %r lies outside the %dx%d screenshot" % (box, image.width, image.height)]
    return ["screenshot: " + p for p in check_compass_pixels(Preview, 600, 600)]


def main(source, conformance, screenshot):
    missing = [tool for tool in ("emcc", "chromium") if shutil.which(tool) is None]
    if missing:
        print("skipped: %s not installed (Debian packages emscripten and chromium; scripts/test installs them)"
              % " and ".join(missing))
        return SKIP
    dist, size = build(source)

    runner = load_runner(conformance)
    with open(os.path.join(conformance, "cases.json")) as f:
        cases = single_file_cases(json.load(f))
    cases += sample_mutations(runner, conformance, os.path.join(source, "tests", "mutations-known-differences.txt"))
    for case in cases:
        case["input"] = runner.raw(case["files"]["tolvane.yml"])
    with open(os.path.join(source, "examples", "compass.yml")) as f:
        broken = f.read().replace("x: 150", "x: far left", 1)
    with open(os.path.join(source, "tests", "playground", "drive.js")) as f:
        drive = f.read()

    with tempfile.TemporaryDirectory(prefix="tolvane-playground-") as tmp:
        site = os.path.join(tmp, "site")
        lay_out_site(site, dist, source, cases)
        with Server(site) as server, Browser(tmp) as browser:
            check = browser.open(server.url + "check.html", VIEWPORT)
            results = browser.evaluate(check, "globalThis.engineResults")
            page = browser.open(server.url + "index.html", VIEWPORT)
            shown = browser.evaluate(page, PREVIEW_BOX)
            browser.screenshot(page, screenshot)
            driven = browser.evaluate(page, "%s(%s)" % (drive.strip().rstrip(";"), json.dumps(broken)))
            browser.resize(page, PHONE)
            phone_width = browser.evaluate(page, "document.documentElement.scrollWidth")
        problems = case_problems(runner, cases, results)
        problems += page_problems(shown, driven, phone_width)
        problems += screenshot_problems(screenshot, shown)

    for p in problems:
        print("FAIL " + p)
    print("engine %d bytes; %d cases run in the browser; page and screenshot checked (%s); %d problems"
          % (size, len(cases), screenshot, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    try:
        sys.exit(main(*sys.argv[1:]))
    except (AssertionError, subprocess.TimeoutExpired) as e:
        print("FAIL %s" % e)
        sys.exit(1)
