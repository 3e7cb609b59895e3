// A set of command-line options: definitions, the argument parser and the usage listing.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tolvane {

enum class ParseStatus {
  ok,             // parsing ended; the given options have been applied
  helpRequested,  // "help" was given and no option of that name is defined
  error,          // the message says why; options before the bad one have been applied
};

struct ParseOutcome {
  ParseStatus status = ParseStatus::ok;
  std::string message;  // only for ParseStatus::error, without a line feed
};

class FlagSet {
 public:
  // Each definition sets *value to the default and records the default's text
  // for the usage listing. Names are unique within a set.
  void defineBool(std::string_view name, bool* value, bool defaultValue, std::string_view usage);
  void defineText(std::string_view name, std::string* value, std::string_view defaultValue,
                  std::string_view usage);

  // Parses options from the start of `args` (the arguments after the invocation
  // name) up to the first one that is not an option, a "--" or an error.
  ParseOutcome parse(std::span<const std::string_view> args);

  // "Usage of NAME:" and one entry per option, in byte order of the names.
  std::string usage(std::string_view invocationName) const;

 private:
  struct Flag {
    std::string usage;
    std::variant<bool*, std::string*> value;
    std::string defaultText;
  };

  // std::string orders by unsigned bytes, which is the listing's order.
  std::map<std::string, Flag, std::less<>> flags_;
};

}  // namespace tolvane
