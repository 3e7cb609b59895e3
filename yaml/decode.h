// The strict decoder: a node tree onto a record described by a field table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "yaml/schema.h"
#include "yaml/text_store.h"

namespace yaml {

// Where decoded texts are kept: copied into the store, or, for a text that
// is a piece of the content as written, viewing the content itself, which the
// caller then keeps as long as the texts (TextStore::adopt).
enum class TextViews : std::uint8_t { copied, intoContent };

struct DecodeOptions {
  TextViews views = TextViews::copied;
  // Whether common lines are read at once, a list item that is a plain
  // record is decoded from its scalars before any node is made for it, and a
  // finished mapping of plain pairs is decoded in one go. Off, every line is
  // read token by token and every mapping decoded step by step from its
  // nodes, which decodes the same: a check of the faster ways.
  bool shortcuts = true;
};

// Reads the first document of `content` into `value` (of type `type`),
// decoding while it is parsed. Returns the reader's message on failure: a
// syntax error, a stop-at-once message, or the error list
// "yaml: unmarshal errors:\n  ..." of every value error. The decoded texts
// are views into `texts`, or as the options allow into `content`.
std::optional<std::string> decodeDocument(std::string_view content, const Type& type, void* value,
                                          TextStore& texts, DecodeOptions options = {});

}  // namespace yaml
