// Runs every case of cases.js on the engine; globalThis.engineResults resolves to each case's
// status and outputs, the outputs in base64 since they are bytes.
"use strict";

function fromBase64(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

function toBase64(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

globalThis.engineResults = globalThis.tolvaneReady.then((engine) =>
  globalThis.engineCases.map((input) => {
    const run = engine.render(fromBase64(input));
    return { status: run.status, stdout: toBase64(run.stdout), stderr: toBase64(run.stderr) };
  }),
);
