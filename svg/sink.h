// A destination for bytes: the writer's only view of its output stream.
#pragma once

#include <string_view>

namespace svg {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Hands over all of `bytes`; false when they could not be written.
  virtual bool write(std::string_view bytes) = 0;
};

}  // namespace svg
