// One run on a configuration's bytes, apart from files and descriptors: the document or the fatal message.
#pragma once

#include <cstddef>
#include <optional>

#include "io/bytes.h"
#include "svg/sink.h"
#include "tolvane/message.h"
#include "yaml/limits.h"

namespace tolvane {

// Decodes `content`, the configuration file's bytes (limit + 1 of them when
// the file is longer), and writes the compass document for it to `document`.
// A refused configuration writes nothing there and returns the message of the
// fatal line instead. Failed writes are the sink's to report.
std::optional<Message> renderConfig(Bytes content, svg::ByteSink& document,
                                    std::size_t limit = yaml::maxContentSize);

}  // namespace tolvane
