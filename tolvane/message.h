// An error message in pieces, so that a large text such as a whole file joins it without a copy.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "io/bytes.h"

namespace tolvane {

class Message {
 public:
  // Most messages are one text, so a text converts to a message.
  Message(std::string text);

  // Adds a text at the end; it joins the last piece when that is a text too.
  Message& append(std::string_view text);
  // Adds a text of its own at the end, taking it over: a long text is not copied.
  Message& appendPiece(std::string text);
  // Adds a block of bytes at the end, taking it over as it is.
  Message& append(Bytes bytes);

  // The pieces in order, valid while the message lives unchanged.
  std::vector<std::string_view> pieces() const;

 private:
  std::vector<std::variant<std::string, Bytes>> pieces_;
};

}  // namespace tolvane
