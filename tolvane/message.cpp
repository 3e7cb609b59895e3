// An error message in pieces, so that a large text such as a whole file joins it without a copy.
#include "tolvane/message.h"

#include <utility>

namespace tolvane {

Message::Message(std::string text) { pieces_.emplace_back(std::move(text)); }

Message& Message::append(std::string_view text) {
  if (auto* last = pieces_.empty() ? nullptr : std::get_if<std::string>(&pieces_.back()))
    last->append(text);
  else
    pieces_.emplace_back(std::string(text));
  return *this;
}

Message& Message::appendPiece(std::string text) {
  pieces_.emplace_back(std::move(text));
  return *this;
}

Message& Message::append(Bytes bytes) {
  pieces_.emplace_back(std::move(bytes));
  return *this;
}

std::vector<std::string_view> Message::pieces() const {
  std::vector<std::string_view> views;
  views.reserve(pieces_.size());
  for (const auto& piece : pieces_) {
    if (const auto* text = std::get_if<std::string>(&piece))
      views.emplace_back(*text);
    else
      views.push_back(std::get<Bytes>(piece).view());
  }
  return views;
}

}  // namespace tolvane
