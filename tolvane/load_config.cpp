// loadYAMLConfig: resolve the path, read the file whole up to the reader's limit, decode it.
#include <utility>

#include "io/descriptor.h"
#include "tolvane/config.h"
#include "tolvane/errno_text.h"
#include "tolvane/path.h"

namespace tolvane {
namespace {

// The file is closed again before the long work of decoding begins.
std::optional<std::string> readFile(const std::string& path, Bytes& content, std::size_t limit) {
  Descriptor file;
  if (int error = file.openForReading(path)) return "open " + path + ": " + errnoText(error);
  if (int error = file.readAll(content, limit)) {
    return "read " + path + ": " +
           (error == Descriptor::changedWhileRead ? "file changed while it was read" : errnoText(error));
  }
  return std::nullopt;
}

}  // namespace

std::optional<Message> readYAMLConfig(const std::string& configPath, Bytes& content,
                                      std::size_t limit) {
  std::string path;
  if (auto error = absolutePath(configPath, path))
    return "loadYAMLConfig: unable to convert " + configPath + " to an absolute path: " + *error;
  if (auto error = readFile(path, content, limit))
    return "loadYAMLConfig: unable to read " + configPath + ": " + *error;
  return std::nullopt;
}

std::optional<Message> unmarshalConfig(Bytes content, config& out, std::size_t limit) {
  out = config{};
  // Content past the limit is refused as the reader refuses it, without reading it all.
  // Texts that need no rewriting view the content, which the record then keeps.
  std::optional<std::string> error =
      content.size() > limit ? std::string(yaml::inputTooLarge)
                             : decodeConfig(content.view(), out, {.views = yaml::TextViews::intoContent});
  if (!error) {
    out.texts.adopt(std::move(content));
    return std::nullopt;
  }
  Message message("loadYAMLConfig: unable to unmarshal ");
  message.append(std::move(content));
  // The reader's message may repeat long texts of the file: it is moved, not copied.
  message.append(": ").appendPiece(std::move(*error));
  return message;
}

std::optional<Message> loadYAMLConfig(const std::string& configPath, config& out,
                                      std::size_t limit) {
  out = config{};
  Bytes content;
  if (auto error = readYAMLConfig(configPath, content, limit)) return error;
  return unmarshalConfig(std::move(content), out, limit);
}

}  // namespace tolvane
