// The playground's behaviour: edit, render on the engine after a pause, show the document or the message.
"use strict";

const RENDER_DELAY_MS = 120;
const INDENT = "  ";
const UNMARSHAL_PREFIX = "loadYAMLConfig: unable to unmarshal ";
// "YYYY/MM/DD hh:mm:ss " opens every fatal line.
const STAMP_LENGTH = 20;

const editor = document.getElementById("config");
const gutter = document.getElementById("gutter");
const marks = document.getElementById("marks");
const statusBox = document.getElementById("status");
const preview = document.getElementById("preview");
const picker = document.getElementById("example");
const beyond = document.getElementById("beyond");
const downloadButton = document.getElementById("download");
const copyButton = document.getElementById("copy");
const timing = document.getElementById("timing");
const wholeBox = document.getElementById("whole");
const wholeMessage = document.getElementById("whole-message");

const encoder = new TextEncoder();
const decoder = new TextDecoder();
let engine = null;
let documentBytes = null;
let documentName = "compass.svg";
let pending = 0;
let tabInserts = true;

// The lines a message names: "line 3: ..." of the reader, one or more of them.
function namedLines(message) {
  return [...message.matchAll(/\bline (\d+)\b/g)].map((match) => Number(match[1]));
}

// The reader's part of a fatal line: what follows the file's bytes that the line repeats.
function readerMessage(stderr, content) {
  const start = STAMP_LENGTH + UNMARSHAL_PREFIX.length;
  const head = decoder.decode(stderr.subarray(STAMP_LENGTH, start));
  if (head !== UNMARSHAL_PREFIX) return decoder.decode(stderr.subarray(STAMP_LENGTH));
  return decoder.decode(stderr.subarray(start + content.length + 2));
}

function lineCount() {
  return editor.value.split("\n").length;
}

function drawGutter(errorLines) {
  const numbers = [];
  for (let line = 1; line <= lineCount(); line++) {
    const mark = errorLines.includes(line) ? ' class="error"' : "";
    numbers.push(`<span${mark}>${line}</span>`);
  }
  gutter.innerHTML = numbers.join("");
  const lineHeight = parseFloat(getComputedStyle(editor).lineHeight);
  marks.innerHTML = errorLines
    .filter((line) => line <= lineCount())
    .map((line) => `<div class="band" style="top:${(line - 1) * lineHeight}px"></div>`)
    .join("");
  syncScroll();
}

function syncScroll() {
  gutter.scrollTop = editor.scrollTop;
  marks.style.transform = `translate(${-editor.scrollLeft}px, ${-editor.scrollTop}px)`;
}

function showMessage(stderr, content) {
  // The last good document stays in view, dimmed, until the configuration is whole again.
  preview.classList.add("stale");
  timing.textContent = "";
  const message = readerMessage(stderr, content).trimEnd();
  const lines = namedLines(message);
  wholeMessage.textContent = decoder.decode(stderr);
  wholeBox.hidden = false;
  drawGutter(lines);
  // The live region speaks when the message changes, not on every keystroke.
  if (statusBox.className === "status error" && statusBox.dataset.message === message) return;
  statusBox.className = "status error";
  statusBox.dataset.message = message;
  const title = document.createElement("p");
  title.className = "title";
  title.textContent = lines.length ? `Error on line ${lines.join(", ")}` : "Error";
  const text = document.createElement("pre");
  text.textContent = message;
  statusBox.replaceChildren(title, text);
}

function showDocument(stdout, took) {
  const parsed = new DOMParser().parseFromString(decoder.decode(stdout), "image/svg+xml");
  const svg = parsed.documentElement;
  if (svg.nodeName !== "svg") {
    preview.replaceChildren(Object.assign(document.createElement("p"), {
      textContent: "The document is written, but this browser cannot show it.",
    }));
  } else {
    const canvas = document.createElement("div");
    canvas.className = "canvas";
    canvas.append(document.importNode(svg, true));
    preview.replaceChildren(canvas);
    fitBeyond();
  }
  preview.classList.remove("stale");
  timing.textContent = `drawn in ${took.toFixed(1)} ms`;
  wholeBox.hidden = true;
  if (statusBox.className !== "status ok") {
    statusBox.className = "status ok";
    statusBox.textContent = "The configuration is valid; the preview shows its document.";
  }
  drawGutter([]);
}

// With the toggle on, the preview shows what the layout draws past the canvas and
// makes room to scroll to it; the document itself never changes.
function fitBeyond() {
  const canvas = preview.querySelector(".canvas");
  preview.classList.toggle("beyond", beyond.checked);
  if (!canvas) return;
  canvas.style.paddingRight = canvas.style.paddingBottom = "";
  if (!beyond.checked) return;
  const svg = canvas.firstChild;
  const box = svg.getBBox();
  const past = (end, size) => `${Math.max(0, end - size) + 8}px`;
  canvas.style.paddingRight = past(box.x + box.width, svg.width.baseVal.value);
  canvas.style.paddingBottom = past(box.y + box.height, svg.height.baseVal.value);
}

function render() {
  pending = 0;
  if (!engine) return;
  const content = encoder.encode(editor.value);
  const started = performance.now();
  const result = engine.render(content);
  const took = performance.now() - started;
  documentBytes = result.status === 0 ? result.stdout : null;
  downloadButton.disabled = copyButton.disabled = documentBytes === null;
  if (result.status === 0) showDocument(result.stdout, took);
  else showMessage(result.stderr, content);
}

function scheduleRender() {
  clearTimeout(pending);
  pending = setTimeout(render, RENDER_DELAY_MS);
}

function insertAtCursor(text) {
  // execCommand keeps the browser's undo history; setRangeText is the fallback.
  if (!document.execCommand("insertText", false, text)) {
    editor.setRangeText(text, editor.selectionStart, editor.selectionEnd, "end");
    scheduleRender();
  }
}

editor.addEventListener("keydown", (event) => {
  if (event.key === "Escape") {
    tabInserts = false;
    return;
  }
  if (event.key === "Tab" && tabInserts && !event.shiftKey && !event.ctrlKey && !event.altKey) {
    event.preventDefault();
    insertAtCursor(INDENT);
    return;
  }
  if (event.key !== "Tab") tabInserts = true;
});
editor.addEventListener("focus", () => {
  tabInserts = true;
});
editor.addEventListener("input", () => {
  drawGutter([]);
  scheduleRender();
});
editor.addEventListener("scroll", syncScroll);
beyond.addEventListener("change", fitBeyond);

function loadExample(name) {
  editor.value = globalThis.tolvaneExamples[name];
  documentName = name.replace(/\.ya?ml$/, "") + ".svg";
  drawGutter([]);
  render();
}

const exampleNames = Object.keys(globalThis.tolvaneExamples).sort();
for (const name of exampleNames) picker.append(new Option(name, name));
picker.value = exampleNames.includes("compass.yml") ? "compass.yml" : exampleNames[0];
picker.addEventListener("change", () => loadExample(picker.value));

downloadButton.addEventListener("click", () => {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([documentBytes], { type: "image/svg+xml" }));
  link.download = documentName;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
});

copyButton.addEventListener("click", async () => {
  const text = decoder.decode(documentBytes);
  let copied = false;
  try {
    await navigator.clipboard.writeText(text);
    copied = true;
  } catch {
    // Pages served over plain http from another host have no clipboard API.
    const scratch = Object.assign(document.createElement("textarea"), { value: text });
    document.body.append(scratch);
    scratch.select();
    copied = document.execCommand("copy");
    scratch.remove();
  }
  copyButton.textContent = copied ? "Copied" : "Copy failed";
  setTimeout(() => {
    copyButton.textContent = "Copy SVG";
  }, 1500);
});

statusBox.textContent = "Loading the engine…";
globalThis.tolvaneReady.then(
  (ready) => {
    engine = ready;
    loadExample(picker.value);
  },
  (error) => {
    statusBox.className = "status error";
    statusBox.textContent = `The engine did not load: ${error}`;
  },
);
