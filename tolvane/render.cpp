// One run on a configuration's bytes, apart from files and descriptors: the document or the fatal message.
#include "tolvane/render.h"

#include <utility>

#include "svg/writer.h"
#include "tolvane/compass.h"
#include "tolvane/config.h"

namespace tolvane {

std::optional<Message> renderConfig(Bytes content, svg::ByteSink& document, std::size_t limit) {
  config cfg;
  if (auto error = unmarshalConfig(std::move(content), cfg, limit)) return error;
  svg::SvgWriter writer(document);
  writeCompass(writer, cfg);
  return std::nullopt;
}

}  // namespace tolvane
