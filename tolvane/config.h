// The configuration record and its loading from the file named by -c.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/bytes.h"
#include "tolvane/message.h"
#include "yaml/decode.h"
#include "yaml/limits.h"
#include "yaml/text_store.h"

namespace tolvane {

// Texts are views into the texts of the `config` that holds them.
struct AxisLabels {
  std::string_view Top;
  std::string_view Right;
  std::string_view Bottom;
  std::string_view Left;
};

struct Point {
  std::string_view Name;
  std::int64_t X = 0;
  std::int64_t Y = 0;
};

struct config {
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  AxisLabels Axis;
  std::vector<Point> Points;
  // What the texts above view: the file itself where a text is written out
  // as it reads, a copy of each other text once, however many aliases
  // repeat it. Not a configuration key.
  yaml::TextStore texts;
};

// Decodes configuration text strictly into `out` (left all zero on failure);
// returns the reader's message on failure. Where the options let texts view
// `content`, the caller must then hand it to `out.texts`.
std::optional<std::string> decodeConfig(std::string_view content, config& out,
                                        yaml::DecodeOptions options = {});

// Resolves `configPath` (the value of -c) and reads the file whole into
// `content`. Reading stops once the content passes `limit` bytes, so that
// unmarshalConfig refuses it with the bytes read. On failure the message
// names the failed step.
std::optional<Message> readYAMLConfig(const std::string& configPath, Bytes& content,
                                      std::size_t limit = yaml::maxContentSize);

// Decodes the file's `content` into `out` (left all zero on failure). Content
// past `limit` bytes is refused as the reader refuses content past its own
// limit, the default. The message on failure holds the content, taken over.
std::optional<Message> unmarshalConfig(Bytes content, config& out,
                                       std::size_t limit = yaml::maxContentSize);

// readYAMLConfig, then unmarshalConfig; the record is all zero on failure.
std::optional<Message> loadYAMLConfig(const std::string& configPath, config& out,
                                      std::size_t limit = yaml::maxContentSize);

}  // namespace tolvane
