// The page's engine: the program run on a configuration's bytes, its status and outputs kept for the page.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "io/bytes.h"
#include "svg/sink.h"
#include "tolvane/exit_status.h"
#include "tolvane/fatal.h"
#include "tolvane/render.h"

namespace {

// The document collects in memory: the page reads it whole after the run.
class TextSink final : public svg::ByteSink {
 public:
  explicit TextSink(std::string& text) : text_(text) {}
  bool take(std::string_view bytes) override {
    text_.append(bytes);
    return true;
  }

 private:
  std::string& text_;
};

struct Run {
  tolvane::Bytes input;
  bool inputRefused = false;
  tolvane::ExitStatus status = tolvane::ExitStatus::success;
  std::string output;
  std::string error;
};

Run run;

void fail(std::span<const std::string_view> message) {
  const tolvane::FatalLine line(tolvane::localTimeNow(), message);
  for (std::string_view piece : line.pieces()) run.error.append(piece);
  run.status = tolvane::ExitStatus::failure;
}

void render() {
  static constexpr std::string_view outOfMemory[] = {"tolvane: out of memory"};
  if (run.inputRefused) return fail(outOfMemory);
  try {
    TextSink document(run.output);
    if (auto error = tolvane::renderConfig(std::move(run.input), document)) fail(error->pieces());
  } catch (const std::bad_alloc&) {
    run.output.clear();
    run.error.clear();
    fail(outOfMemory);
  }
}

}  // namespace

extern "C" {

// Room for `size` bytes of configuration, which the page fills before it calls
// tolvane_render; null when there is no memory for them.
EMSCRIPTEN_KEEPALIVE char* tolvane_input(std::size_t size) {
  run.input = tolvane::Bytes();
  run.inputRefused = false;
  try {
    run.input.reserve(size);
  } catch (const std::bad_alloc&) {
    run.inputRefused = true;
    return nullptr;
  }
  return run.input.room();
}

// Runs the program on the `size` bytes written at tolvane_input's room; returns its exit status.
EMSCRIPTEN_KEEPALIVE int tolvane_render(std::size_t size) {
  run.status = tolvane::ExitStatus::success;
  run.output.clear();
  run.error.clear();
  if (!run.inputRefused) run.input.commit(size);
  render();
  return tolvane::exitCode(run.status);
}

// The last run's standard output (stream 1) or standard error (stream 2).
EMSCRIPTEN_KEEPALIVE const char* tolvane_output_data(int stream) {
  return stream == 1 ? run.output.data() : run.error.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t tolvane_output_size(int stream) {
  return stream == 1 ? run.output.size() : run.error.size();
}

}  // extern "C"
