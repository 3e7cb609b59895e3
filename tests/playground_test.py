#!/usr/bin/env python3
"""The playground in headless Chromium: its engine against the end-to-end cases, and the page itself.

    playground_test.py SOURCE_DIR CASES_DIR SCREENSHOT

Builds the page with web/build.sh and serves it on a local port to headless
Chromium, driven over its DevTools pipe. A check page runs, on the engine,
every case of cases.json that runs on one configuration file with no
arguments and a fixed sample of mutations.json.xz; each must end as the cases
expect (the fatal line's time stamp aside). The playground itself must open
on compass.yml with its frame and axes in the preview's pixels (the screenshot
is saved as SCREENSHOT) and a name that says what the chart shows; mark a
broken configuration's line with its message; insert spaces for the tab key;
open a share link's text and write the link of its own; keep the text across
a reload; keep edits undoable when an example replaces them; refuse a link too
long for the address; export a PNG of twice the chart's size; show the whole
chart at a phone's width; and work the same when opened from file://.

Exit status 0 on success, 1 on a failure, 77 when Emscripten or Chromium is missing.
"""
import base64
import importlib.util
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import zlib

from browser import Browser, Server
from render_test import Image, check_compass_pixels

SKIP = 77
MUTATION_SAMPLE = 500
SIZE_BUDGET = 400 * 1024
VIEWPORT = (1280, 900)
PHONE = (390, 844)
# A point whose x is no number: the reader names its line, the tenth.
BROKEN_LINE = 10
CTRL = 2
WAIT_TRIES = 200
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "compass.yml"),
          encoding="utf-8") as f:
    COMPASS = f.read()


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
    size = os.path.getsize(os.path.join(dist, "tolvane-core.js"))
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


def share_link(text):
    """The address fragment that opens text: base64url, unpadded, of its raw DEFLATE."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = packer.compress(text.encode()) + packer.flush()
    return "#config=" + base64.urlsafe_b64encode(packed).decode().rstrip("=")


def linked_text(fragment):
    """The text a "#config=" fragment carries."""
    packed = fragment[len("#config="):]
    return zlib.decompress(base64.urlsafe_b64decode(packed + "=" * (-len(packed) % 4)), -15).decode()


# Resolves, once the preview has drawn a document whole, to where and what it shows.
DRAWN = """new Promise((resolve) => {
  const look = () => {
    const preview = document.getElementById("preview");
    const svg = preview.querySelector("svg");
    if (!svg || preview.hasAttribute("aria-busy")) return setTimeout(look, 20);
    const box = svg.getBoundingClientRect(), pane = preview.getBoundingClientRect();
    resolve({example: document.getElementById("example").value, x: box.x, y: box.y,
             width: box.width, height: box.height, elements: [...svg.children].map((e) => e.nodeName),
             inPane: box.left >= pane.left && box.top >= pane.top && box.right <= pane.right && box.bottom <= pane.bottom,
             name: preview.getAttribute("aria-label"), text: playground.text(),
             download: !document.getElementById("download").disabled});
  };
  look();
})"""

# Resolves once the condition, an expression, holds in the page.
UNTIL = """new Promise((resolve) => {
  const look = () => (%s) ? resolve(true) : setTimeout(look, 20);
  look();
})"""

# What the page shows for a broken configuration: the message, the marked lines, the buttons.
MESSAGE = """({
  heading: document.querySelector("#status .title")?.textContent,
  text: document.getElementById("status").textContent,
  marked: [...document.querySelectorAll(".cm-lintRange-error")].map((e) => e.textContent),
  download: !document.getElementById("download").disabled,
  png: !document.getElementById("png2").disabled,
})"""


def wait(browser, page, condition):
    browser.evaluate(page, UNTIL % condition)


def wait_for_link(browser, page, text):
    """Waits until the address carries text; false when it never does."""
    for _ in range(WAIT_TRIES):
        fragment = browser.evaluate(page, "location.hash")
        if fragment.startswith("#config=") and linked_text(fragment) == text:
            return True
        browser.evaluate(page, "new Promise((resolve) => setTimeout(resolve, 50))")
    return False


def set_text(browser, page, text):
    browser.evaluate(page, "playground.setText(%s)" % json.dumps(text))


def broken_problems(browser, page, broken):
    """A value error on line BROKEN_LINE: named alone in the heading, its line marked, no document to take."""
    set_text(browser, page, broken)
    wait(browser, page, 'document.getElementById("status").classList.contains("error")')
    shown = browser.evaluate(page, MESSAGE)
    problems = []
    if shown["heading"] != "Error on line %d" % BROKEN_LINE or "line %d: cannot unmarshal" % BROKEN_LINE not in shown["text"]:
        problems.append("the broken configuration shows %r" % shown["text"])
    if shown["marked"] != [broken.split("\n")[BROKEN_LINE - 1]]:
        problems.append("the marked text is %r, not line %d alone" % (shown["marked"], BROKEN_LINE))
    if shown["download"] or shown["png"]:
        problems.append("download or PNG export stays enabled without a document")
    return problems


def tab_problems(browser, page):
    """Tab writes two spaces in the editor; Esc, then Tab, leaves it."""
    set_text(browser, page, "a:\nb")
    browser.evaluate(page, "playground.focusEnd()")
    browser.press(page, "ArrowLeft")
    browser.press(page, "Tab")
    typed = browser.evaluate(page, "playground.text()")
    browser.press(page, "Escape")
    browser.press(page, "Tab")
    left = browser.evaluate(page, '!document.activeElement.closest(".cm-editor")')
    problems = []
    if typed != "a:\n  b":
        problems.append("tab in the editor gives %r" % typed)
    if not left:
        problems.append("Esc, then Tab, does not leave the editor")
    return problems


def link_problems(browser, page, url, text):
    """A link made here opens its text; the page's own link carries what it shows."""
    browser.navigate(page, url + share_link(text))
    opened = browser.evaluate(page, DRAWN)
    problems = []
    if opened["text"] != text:
        problems.append("the link opens %r" % opened["text"][:200])
    if "Nørd ✓ at the top" not in (opened["name"] or ""):
        problems.append("the chart from the link is named %r" % opened["name"])
    changed = text.replace("x: 150", "x: 151")
    set_text(browser, page, changed)
    if not wait_for_link(browser, page, changed):
        problems.append("the page's address never carries the changed text")
    return problems


def keep_problems(browser, page, url, text):
    """The text comes back after a reload without a link; an example keeps edits undoable."""
    set_text(browser, page, text)
    wait_for_link(browser, page, text)
    browser.navigate(page, url)
    kept = browser.evaluate(page, DRAWN)["text"]
    browser.evaluate(page, """(() => {
      const picker = document.getElementById("example");
      picker.value = "labels.yml";
      picker.dispatchEvent(new Event("change"));
    })()""")
    replaced = browser.evaluate(page, "playground.text()")
    browser.evaluate(page, "playground.focusEnd()")
    browser.press(page, "z", modifiers=CTRL)
    undone = browser.evaluate(page, "playground.text()")
    problems = []
    if kept != text:
        problems.append("after a reload the editor holds %r" % kept[:200])
    if replaced == text:
        problems.append("picking an example leaves the text as it was")
    if undone != text:
        problems.append("undo after picking an example gives %r" % undone[:200])
    return problems


def long_link_problems(browser, page):
    """A text whose link would pass the address's limit gets a message and no link."""
    rng = random.Random(1)
    names = "".join("  - name: %s\n    x: 1\n    y: 1\n" % "".join(rng.choice("abcdefghijklmnopqrstuvwxyz0123456789")
                                                              for _ in range(40)) for _ in range(2500))
    set_text(browser, page, "points:\n" + names)
    wait(browser, page, 'document.getElementById("copy-link").disabled')
    shown = browser.evaluate(page, '[location.hash, document.getElementById("share-note").textContent]')
    if shown[0] or "too long for a link" not in shown[1]:
        return ["a text too long for a link leaves %r and says %r" % tuple(shown)]
    return []


def png_problems(browser, page, downloads):
    """The 2x export of compass.yml: a PNG of 1200 by 1200 with the frame and axes on white."""
    set_text(browser, page, COMPASS)
    wait_for_link(browser, page, COMPASS)
    browser.evaluate(page, DRAWN)
    browser.downloads_to(downloads)
    browser.evaluate(page, 'document.getElementById("png2").click()')
    name = browser.wait_download()
    with open(os.path.join(downloads, name), "rb") as f:
        image = Image(f.read())
    if (image.width, image.height) != (1200, 1200):
        return ["the 2x PNG %s is %dx%d, not 1200x1200" % (name, image.width, image.height)]

    class Halved:
        width, height = 600, 600

        @staticmethod
        def dark(x, y):
            return image.dark(2 * x, 2 * y) or image.dark(2 * x + 1, 2 * y + 1)

    return ["2x PNG: " + p for p in check_compass_pixels(Halved, 600, 600)]


def phone_problems(browser, page):
    """At a phone's width the page fits across and the whole chart shows in the preview."""
    browser.resize(page, PHONE)
    browser.evaluate(page, 'new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))')
    width = browser.evaluate(page, "document.documentElement.scrollWidth")
    shown = browser.evaluate(page, DRAWN)
    problems = []
    if width > PHONE[0]:
        problems.append("at a phone's width of %d the page is %d wide" % (PHONE[0], width))
    if not shown["inPane"]:
        problems.append("at a phone's width the chart at %r is not whole in its pane" % shown)
    browser.resize(page, VIEWPORT)
    return problems


def dark_problems(browser, page):
    """In a dark system theme the page turns dark and the chart keeps its white canvas."""
    browser.send("Emulation.setEmulatedMedia", page, features=[{"name": "prefers-color-scheme", "value": "dark"}])
    colours = browser.evaluate(page, """[getComputedStyle(document.body).backgroundColor,
      getComputedStyle(document.querySelector("#preview svg")).backgroundColor]""")
    browser.send("Emulation.setEmulatedMedia", page, features=[{"name": "prefers-color-scheme", "value": "light"}])
    if colours[0] == "rgb(255, 255, 255)" or colours[1] != "rgb(255, 255, 255)":
        return ["in the dark theme the page is %s and the chart %s" % tuple(colours)]
    return []


def first_view_problems(shown):
    problems = []
    if shown["example"] != "compass.yml" or shown["text"] != COMPASS:
        problems.append("the page opens on %r, not compass.yml" % shown["example"])
    if shown["elements"][:3] != ["rect", "line", "line"]:
        problems.append("the preview holds %r" % shown["elements"])
    if shown["name"] != "Compass of 600 by 600: West at the left, North at the top, East at the right, South at the bottom; 2 points":
        problems.append("the chart is named %r" % shown["name"])
    if not shown["download"]:
        problems.append("download is off with a document shown")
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
    # The value quotes a line number of its own, which names no line of the file.
    broken = COMPASS.replace("x: 150", 'x: "line 9: no"', 1)
    linked = COMPASS.replace("top: North", "top: Nørd ✓")

    with tempfile.TemporaryDirectory(prefix="tolvane-playground-") as tmp:
        site = os.path.join(tmp, "site")
        lay_out_site(site, dist, source, cases)
        with Server(site) as server, Browser(tmp) as browser:
            check = browser.open(server.url + "check.html", VIEWPORT)
            results = browser.evaluate(check, "globalThis.engineResults")
            problems = case_problems(runner, cases, results)

            url = server.url + "index.html"
            page = browser.open(url, VIEWPORT)
            shown = browser.evaluate(page, DRAWN)
            browser.screenshot(page, screenshot)
            problems += first_view_problems(shown)
            problems += screenshot_problems(screenshot, shown)
            problems += broken_problems(browser, page, broken)
            problems += tab_problems(browser, page)
            problems += link_problems(browser, page, url, linked)
            problems += keep_problems(browser, page, url, COMPASS.replace("x: 150", "x: 150 # kept"))
            problems += long_link_problems(browser, page)
            problems += png_problems(browser, page, os.path.join(tmp, "downloads"))
            problems += phone_problems(browser, page)
            problems += dark_problems(browser, page)

            # Opened from the disk, with nothing kept there yet: the first example, drawn.
            from_disk = browser.open("file://" + os.path.join(site, "index.html"), VIEWPORT)
            problems += ["file://: " + p for p in first_view_problems(browser.evaluate(from_disk, DRAWN))]

    for p in problems:
        print("FAIL " + p)
    print("engine %d bytes; %d cases run in the browser; page, links, keeping, PNG, file:// and screenshot "
          "checked (%s); %d problems" % (size, len(cases), screenshot, len(problems)))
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
