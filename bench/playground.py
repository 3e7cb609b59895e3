#!/usr/bin/env python3
"""Times the playground in headless Chromium against its goals and its engine against the native binary.

    bench/playground.py             builds the page (web/build.sh) and tolvane, then measures
    bench/playground.py --no-build  measures web/dist/ and build-bench/tolvane as they are

Measures, each over --runs runs with the median printed: a 5,000-point configuration opened
from a share link until drawn (from navigation); a keystroke at 5,000 points until the
new document is painted (the render pause included); a 50,000-point paste until drawn,
with the longest stretch in which the page could not answer input; and the engine's
render() on 100k and 1M points beside the native binary's wall time on the same file.
Prints a table and a pass or miss line per goal; a missed goal does not change the status.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

BENCH = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(BENCH)
sys.path.insert(0, os.path.join(ROOT, "tests"))

import run as bench_run  # noqa: E402  (bench/run.py: build, generate, machine, run_once)
from browser import Browser, Server  # noqa: E402
from playground_test import share_link  # noqa: E402

VIEWPORT = (1280, 900)
# The goals, in milliseconds; the engine's is a ratio to the native binary.
LINK_GOAL, KEY_GOAL, PASTE_GOAL, ENGINE_RATIO_GOAL = 1000, 300, 5000, 2.0

# Resolves, once the preview holds `texts` text elements and the browser has painted them,
# to the time since navigation.
DRAWN = """(texts) => new Promise((resolve) => {
  const look = () => {
    const preview = document.getElementById("preview");
    if (preview.hasAttribute("aria-busy") || preview.getElementsByTagName("text").length !== texts) {
      return setTimeout(look, 5);
    }
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now())));
  };
  look();
})"""

# Set up before a keystroke: resolves to the time from the key's event to the painting of the
# changed document.
KEY_TO_PAINT = """globalThis.keyTiming = new Promise((resolve) => {
  let pressed = 0;
  addEventListener("keydown", () => { pressed = performance.now(); }, { capture: true, once: true });
  const preview = document.getElementById("preview");
  const watch = new MutationObserver(() => {
    if (preview.hasAttribute("aria-busy")) return;
    watch.disconnect();
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - pressed)));
  });
  watch.observe(preview, { childList: true, subtree: true });
}), true"""

# A paste of `text`, timed until drawn; a timer asks for a turn every 10 ms meanwhile, and the
# longest wait for one is how long the page could not have answered a key.
PASTE = """async (text, texts) => {
  let last = performance.now(), longest = 0;
  const beat = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
  }, 10);
  const started = performance.now();
  playground.setText(text);
  const drawn = await (%s)(texts);
  clearInterval(beat);
  return { drawn: drawn - started, longest };
}""" % DRAWN

ENGINE = """async (file, runs) => {
  const engine = await globalThis.tolvaneReady;
  const bytes = new Uint8Array(await (await fetch(file)).arrayBuffer());
  const times = [];
  let status = -1;
  for (let i = 0; i < runs; i++) {
    const started = performance.now();
    status = engine.render(bytes).status;
    times.push(performance.now() - started);
  }
  return { status, times };
}"""


def call(browser, session, function, *arguments):
    return browser.evaluate(session, "(%s)(%s)" % (function, ", ".join(json.dumps(a) for a in arguments)))


def fresh_page(browser, session, url):
    """The page loaded anew at url with nothing kept from earlier runs."""
    browser.navigate(session, url)
    browser.evaluate(session, "localStorage.clear()")


def measure_page(browser, server, texts, runs):
    page = browser.open("about:blank", VIEWPORT)
    five, fifty = texts[5000], texts[50000]
    link, key, paste, longest = [], [], [], []
    for _ in range(runs):
        fresh_page(browser, page, server.url + "index.html")
        browser.navigate(page, server.url + "index.html" + share_link(five))
        link.append(call(browser, page, DRAWN, 5004))

        # A digit typed after the last point's y (the text ends there): one label moves.
        browser.evaluate(page, "playground.focusEnd()")
        browser.evaluate(page, KEY_TO_PAINT)
        browser.press(page, "7")
        key.append(browser.evaluate(page, "globalThis.keyTiming"))

        result = call(browser, page, PASTE, fifty, 50004)
        paste.append(result["drawn"])
        longest.append(result["longest"])
    browser.evaluate(page, "localStorage.clear()")
    return {"link": link, "key": key, "paste": paste, "longest": longest}


def measure_engine(browser, server, site, native, sizes, runs):
    page = browser.open(server.url + "index.html", VIEWPORT)
    rows = []
    for count in sizes:
        name = "p%d.yml" % count
        path = os.path.join(site, name)
        native_times = []
        for _ in range(runs):
            wall, _, status = bench_run.run_once([native, "-c", path])
            if status != 0:
                raise SystemExit("tolvane ended with status %d on %s" % (status, path))
            native_times.append(wall * 1000)
        result = call(browser, page, ENGINE, name, runs)
        if result["status"] != 0:
            raise SystemExit("the engine ended with status %d on %s" % (result["status"], path))
        rows.append((count, os.path.getsize(path), statistics.median(result["times"]),
                     statistics.median(native_times)))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--no-build", action="store_true", help="measure web/dist/ and the given binary as they are")
    parser.add_argument("--tolvane", default=os.path.join(ROOT, "build-bench", "tolvane"), help="the native binary")
    parser.add_argument("--runs", type=int, default=5, help="runs of each measurement")
    args = parser.parse_args()
    if shutil.which("chromium") is None:
        raise SystemExit("needs Chromium (the Debian package chromium)")
    if not args.no_build:
        subprocess.run(["sh", os.path.join(ROOT, "web", "build.sh")], check=True, stdout=subprocess.DEVNULL)
        args.tolvane, _ = bench_run.build(os.path.join(ROOT, "build-bench"))

    with tempfile.TemporaryDirectory(prefix="tolvane-playground-bench-") as tmp:
        site = os.path.join(tmp, "site")
        shutil.copytree(os.path.join(ROOT, "web", "dist"), site)
        texts = {}
        for count in (5000, 50000, 100000, 1000000):
            path = os.path.join(site, "p%d.yml" % count)
            bench_run.generate(path, ["-n", str(count)])
            if count <= 50000:
                with open(path, encoding="utf-8") as f:
                    texts[count] = f.read().rstrip("\n")
        with Server(site) as server, Browser(tmp) as browser:
            page = measure_page(browser, server, texts, args.runs)
            engine = measure_engine(browser, server, site, args.tolvane, (100000, 1000000), args.runs)

    median = {name: statistics.median(times) for name, times in page.items()}
    print("Playground in headless Chromium, median of %d runs; %s" % (args.runs, bench_run.machine()))
    print()
    print("| measurement | median | runs | goal |")
    print("|---|---|---|---|")
    print("| 5,000 points (%d KB link) opened from a share link, navigation to drawn | %.0f ms | %s | %d ms |"
          % (len(share_link(texts[5000])) // 1024, median["link"], spread(page["link"]), LINK_GOAL))
    print("| keystroke at 5,000 points to the new document painted, render pause included | %.0f ms | %s | %d ms |"
          % (median["key"], spread(page["key"]), KEY_GOAL))
    print("| 50,000-point paste to drawn | %.0f ms | %s | %d ms |" % (median["paste"], spread(page["paste"]), PASTE_GOAL))
    print("| longest stretch without a turn for input during that paste | %.0f ms | %s | |"
          % (median["longest"], spread(page["longest"])))
    print()
    print("| points | file | engine render() | native binary | ratio | goal |")
    print("|---|---|---|---|---|---|")
    for count, size, wasm, native in engine:
        print("| %s | %.1f MB | %.0f ms | %.0f ms | %.2f | %.1f |"
              % (f"{count:,}", size / 1e6, wasm, native, wasm / native, ENGINE_RATIO_GOAL))
    print()
    verdicts = [("share link", median["link"] <= LINK_GOAL), ("keystroke", median["key"] <= KEY_GOAL),
                ("paste", median["paste"] <= PASTE_GOAL)]
    verdicts += [("engine at %s points" % f"{c:,}", w <= ENGINE_RATIO_GOAL * n) for c, _, w, n in engine]
    for name, met in verdicts:
        print("%s %s" % ("pass" if met else "MISS", name))


def spread(times):
    return " ".join("%.0f" % t for t in times)


if __name__ == "__main__":
    main()
