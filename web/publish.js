// Publishes the engine for plain script tags: globalThis.tolvaneReady resolves to
// { render(bytes) }, one program run on a configuration's bytes, returning
// { status, stdout, stderr } with both outputs as bytes.
globalThis.tolvaneReady = createTolvaneEngine().then((engine) => ({
  render(bytes) {
    const room = engine._tolvane_input(bytes.length);
    if (room !== 0) engine.HEAPU8.set(bytes, room);
    const status = engine._tolvane_render(bytes.length);
    // The views are taken after the run, since memory may have grown during it.
    const output = (stream) => {
      const start = engine._tolvane_output_data(stream);
      return engine.HEAPU8.slice(start, start + engine._tolvane_output_size(stream));
    };
    return { status, stdout: output(1), stderr: output(2) };
  },
}));
