// Entry point: the one place where outcomes become output and exit statuses.
#include <unistd.h>

#include <csignal>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "io/bytes.h"
#include "io/descriptor.h"
#include "svg/fd_sink.h"
#include "tolvane/cli.h"
#include "tolvane/config.h"
#include "tolvane/errno_text.h"
#include "tolvane/exit_status.h"
#include "tolvane/fatal.h"
#include "tolvane/render.h"

namespace tolvane {
namespace {

ExitStatus fail(const Message& message) {
  logFatal(message.pieces());
  return ExitStatus::failure;
}

// The document goes out through one buffer; a failed write shows only once it is flushed.
ExitStatus draw(Bytes content) {
  svg::FdSink out(STDOUT_FILENO);
  if (auto error = renderConfig(std::move(content), out)) return fail(*error);
  if (!out.flush())
    return fail("drawCompass: unable to write to standard output: " + errnoText(out.error()));
  return ExitStatus::success;
}

ExitStatus run(std::span<const std::string_view> arguments) {
  const CliOutcome cli = handleCliFlags(arguments);
  if (cli.status != ParseStatus::ok) {
    // A listing that standard error does not take leaves only the status to tell.
    if (Descriptor::borrow(STDERR_FILENO).writeAll(cli.listing) != 0) return ExitStatus::failure;
    return cli.status == ParseStatus::error ? ExitStatus::usage : ExitStatus::success;
  }
  if (cli.options.helpFlag) {
    if (auto error = printHelp()) return fail(*error);
    return ExitStatus::success;
  }
  Bytes content;
  if (auto error = readYAMLConfig(cli.options.configFlag, content)) return fail(*error);
  return draw(std::move(content));
}

}  // namespace
}  // namespace tolvane

int main(int argc, char** argv) {
  // A parent may have left the broken-pipe signal ignored; a closed reader must still end us.
  std::signal(SIGPIPE, SIG_DFL);
  try {
    const std::vector<std::string_view> arguments(argv, argv + argc);
    return tolvane::exitCode(tolvane::run(arguments));
  } catch (const std::bad_alloc&) {
    static constexpr std::string_view outOfMemory[] = {"tolvane: out of memory"};
    tolvane::logFatal(outOfMemory);
    return tolvane::exitCode(tolvane::ExitStatus::failure);
  }
}
