// The playground's behaviour: the text comes from a link, the last visit or an example; a moment after
// each change the engine runs on it, and the page shows the document or the message, keeps the text and
// writes its link into the address.
import { createEditor } from "./editor.js";
import { namedLines, readerMessage } from "./message.js";
import { pngOf } from "./png.js";
import { createPreview } from "./preview.js";
import { LINK_LIMIT, linkFragment, linkedText } from "./share.js";

// The pause after a change before the engine runs: typing goes on undisturbed, and a large
// configuration is not drawn once per keystroke.
const RENDER_DELAY_MS = 120;
const SAVED_KEY = "tolvane-playground";
const FIRST_EXAMPLE = "compass.yml";
const NOTE_MS = 2500;

const $ = (id) => document.getElementById(id);
const statusBox = $("status");
const picker = $("example");
const exampleNote = $("example-note");
const timing = $("timing");
const wholeBox = $("whole");
const wholeMessage = $("whole-message");
const toolNote = $("tool-note");
const shareNote = $("share-note");
const documentButtons = ["download", "copy", "png1", "png2"].map($);
const linkButton = $("copy-link");

const encoder = new TextEncoder();
const decoder = new TextDecoder();
const examples = globalThis.tolvaneExamples;
let engine = null;
let documentBytes = null;
let documentName = "compass.svg";
let pending = 0;
// The text as it was last opened, to tell whether picking an example replaces edits.
let openedText = "";
let writtenFragment = "";

function svgName(fileName) {
  return fileName.replace(/\.ya?ml$/, "") + ".svg";
}

function note(box, text) {
  box.textContent = text;
  clearTimeout(box.clearing);
  box.clearing = setTimeout(() => {
    box.textContent = "";
  }, NOTE_MS);
}

function showMessage(stderr, content, lineCount) {
  preview.dim();
  const message = readerMessage(stderr, content).trimEnd();
  const lines = namedLines(message, lineCount);
  editor.markErrors(lines, message);
  wholeMessage.textContent = decoder.decode(stderr);
  wholeBox.hidden = false;
  // The live region speaks when the message changes, not on every keystroke.
  if (statusBox.className === "status error" && statusBox.dataset.message === message) return;
  statusBox.className = "status error";
  statusBox.dataset.message = message;
  const title = document.createElement("p");
  title.className = "title";
  const plural = lines.length > 1 ? "lines" : "line";
  title.textContent = lines.length ? `Error on ${plural} ${lines.join(", ")}` : "Error";
  const text = document.createElement("pre");
  text.textContent = message;
  statusBox.replaceChildren(title, text);
}

function showDocument(stdout) {
  preview.show(decoder.decode(stdout));
  editor.markErrors([], "");
  wholeBox.hidden = true;
  if (statusBox.className !== "status ok") {
    statusBox.className = "status ok";
    statusBox.textContent = "The configuration is valid; the preview shows its document.";
  }
}

function render() {
  clearTimeout(pending);
  if (!engine) return;
  const started = performance.now();
  const text = editor.text();
  const content = encoder.encode(text);
  const result = engine.render(content);
  documentBytes = result.status === 0 ? result.stdout : null;
  for (const button of documentButtons) button.disabled = documentBytes === null;
  if (documentBytes) showDocument(result.stdout);
  else showMessage(result.stderr, content, editor.view.state.doc.lines);
  // The time until the browser has painted the outcome, not the engine's share alone.
  requestAnimationFrame(() => requestAnimationFrame(() => {
    timing.textContent = `drawn in ${Math.round(performance.now() - started)} ms`;
  }));
  keep(text);
  writeLink(text);
}

function scheduleRender() {
  clearTimeout(pending);
  pending = setTimeout(render, RENDER_DELAY_MS);
}

function keep(text) {
  try {
    localStorage.setItem(SAVED_KEY, JSON.stringify({ text, name: documentName }));
  } catch {
    shareNote.textContent = "This browser keeps no text this large: a reload loses it.";
  }
}

function savedVisit() {
  try {
    const saved = JSON.parse(localStorage.getItem(SAVED_KEY));
    return typeof saved?.text === "string" ? saved : null;
  } catch {
    return null;
  }
}

// The address carries the text, replaced in place so that typing adds no history entries.
let linkTurn = 0;
async function writeLink(text) {
  const turn = ++linkTurn;
  const fragment = await linkFragment(text);
  if (turn !== linkTurn) return;
  const base = location.href.split("#")[0];
  const tooLong = base.length + fragment.length > LINK_LIMIT;
  writtenFragment = tooLong ? "" : fragment;
  history.replaceState(null, "", tooLong ? base : base + fragment);
  linkButton.disabled = tooLong;
  shareNote.textContent = tooLong
    ? `This configuration is too long for a link (${Math.ceil(fragment.length / 1024)} KB packed; ` +
      `links hold up to ${LINK_LIMIT / 1024} KB). Download it or copy it instead.`
    : "";
}

async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    // Pages from file:// or plain http from another host have no clipboard API.
    const scratch = Object.assign(document.createElement("textarea"), { value: text });
    document.body.append(scratch);
    scratch.select();
    const copied = document.execCommand("copy");
    scratch.remove();
    return copied;
  }
}

function save(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

function openText(text, name) {
  documentName = name;
  openedText = text;
  editor.setText(text);
}

function pickExample() {
  const edited = editor.text() !== openedText;
  openText(examples[picker.value], svgName(picker.value));
  if (edited) note(exampleNote, "Your edits were replaced: Undo (Ctrl+Z) brings them back.");
}

// The first text: a link's, else the last visit's, else the first example.
async function firstText() {
  try {
    const linked = await linkedText(location.hash);
    if (linked !== null) return { text: linked, name: documentName };
  } catch {
    shareNote.textContent = "The link's configuration could not be read: it may have been cut short.";
  }
  return savedVisit() ?? { text: examples[picker.value], name: svgName(picker.value) };
}

const exampleNames = Object.keys(examples).sort();
for (const name of exampleNames) picker.append(new Option(name, name));
picker.value = exampleNames.includes(FIRST_EXAMPLE) ? FIRST_EXAMPLE : exampleNames[0];

const preview = createPreview({ box: $("preview"), zoomLabel: $("zoom-level"), beyondToggle: $("beyond") });
let editor = null;

function wire() {
  picker.addEventListener("change", pickExample);
  addEventListener("hashchange", async () => {
    if (location.hash === writtenFragment) return;
    try {
      const linked = await linkedText(location.hash);
      if (linked !== null) openText(linked, documentName);
    } catch {
      shareNote.textContent = "The link's configuration could not be read: it may have been cut short.";
    }
  });
  $("zoom-in").addEventListener("click", preview.zoomIn);
  $("zoom-out").addEventListener("click", preview.zoomOut);
  $("zoom-fit").addEventListener("click", preview.fit);
  $("zoom-actual").addEventListener("click", preview.actualSize);
  $("download").addEventListener("click", () => save(new Blob([documentBytes], { type: "image/svg+xml" }), documentName));
  $("copy").addEventListener("click", async () => {
    note(toolNote, (await copyText(decoder.decode(documentBytes))) ? "Copied the SVG" : "Copy failed");
  });
  for (const [id, factor] of [["png1", 1], ["png2", 2]]) {
    $(id).addEventListener("click", async () => {
      try {
        const suffix = factor === 1 ? ".png" : `@${factor}x.png`;
        save(await pngOf(documentBytes, factor), documentName.replace(/\.svg$/, suffix));
      } catch (error) {
        note(toolNote, `No PNG: ${error.message}`);
      }
    });
  }
  linkButton.addEventListener("click", async () => {
    const url = location.href.split("#")[0] + (await linkFragment(editor.text()));
    note(toolNote, (await copyText(url)) ? "Copied the link" : "Copy failed");
  });
}

async function start() {
  const first = await firstText();
  editor = createEditor({
    parent: $("editor"), text: first.text,
    labelledBy: "editor-title", describedBy: "editor-hint status", onChange: scheduleRender,
  });
  documentName = first.name;
  openedText = first.text;
  globalThis.playground = { text: editor.text, setText: editor.setText, focusEnd: editor.focusEnd };
  wire();
  statusBox.textContent = "Loading the engine…";
  try {
    engine = await globalThis.tolvaneReady;
  } catch (error) {
    statusBox.className = "status error";
    statusBox.textContent = `The engine did not load: ${error}`;
    return;
  }
  render();
}

start();
