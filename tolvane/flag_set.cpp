// A set of command-line options: definitions, the argument parser and the usage listing.
#include "tolvane/flag_set.h"

#include <array>
#include <optional>
#include <utility>

#include "tolvane/quote.h"

namespace tolvane {
namespace {

// Matching is exact, so "tRUE", "yes" and the empty text all give nullopt, which parse reports as
// an invalid boolean value.
std::optional<bool> parseBoolWord(std::string_view word) {
  static constexpr std::array<std::string_view, 6> trueWords{"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> falseWords{"0", "f", "F", "FALSE", "false", "False"};
  for (std::string_view candidate : trueWords) {
    if (word == candidate) return true;
  }
  for (std::string_view candidate : falseWords) {
    if (word == candidate) return false;
  }
  return std::nullopt;
}

ParseOutcome failure(std::string message) { return {ParseStatus::error, std::move(message)}; }

}  // namespace

void FlagSet::defineBool(std::string_view name, bool* value, bool defaultValue,
                         std::string_view usage) {
  *value = defaultValue;
  // Defining a name again replaces its earlier entry. The entry keeps the pointer itself, so the
  // target must outlive every later parse call.
  flags_.insert_or_assign(std::string(name),
                          Flag{std::string(usage), value, defaultValue ? "true" : "false"});
}

void FlagSet::defineText(std::string_view name, std::string* value, std::string_view defaultValue,
                         std::string_view usage) {
  *value = defaultValue;
  flags_.insert_or_assign(std::string(name),
                          Flag{std::string(usage), value, std::string(defaultValue)});
}

ParseOutcome FlagSet::parse(std::span<const std::string_view> args) {
  while (!args.empty()) {
    const std::string_view arg = args.front();
    // The size test comes first because arg[0] and arg[1] are read next. An empty argument or a
    // lone "-" ends the options as an operand does.
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--") break;  // ends the options; what follows is ignored like any operand
    std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
    // At least one character is left here: the size test covers "-x", and "--" has already ended
    // the loop. "---x" and "-=x" are refused.
    if (name[0] == '-' || name[0] == '=') return failure("bad flag syntax: " + std::string(arg));
    args = args.subspan(1);

    std::optional<std::string_view> value;
    // Only the first "=" splits, so "-o=a=b" gives the name "o" and the value "a=b". "-o=" carries
    // an empty value, which still counts as given.
    if (const std::size_t equals = name.find('=', 1); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }

    const auto found = flags_.find(name);
    if (found == flags_.end()) {
      if (name == "help") return {ParseStatus::helpRequested, {}};
      return failure("flag provided but not defined: -" + std::string(name));
    }
    Flag& flag = found->second;

    if (bool* const* boolean = std::get_if<bool*>(&flag.value)) {
      // A boolean never takes the next argument: "-v false" sets it to true, and "false" then ends
      // the loop as an operand.
      if (!value) {
        **boolean = true;
        continue;
      }
      const std::optional<bool> parsed = parseBoolWord(*value);
      if (!parsed) {
        return failure("invalid boolean value " + quote(*value) + " for -" + std::string(name) +
                       ": parse error");
      }
      **boolean = *parsed;
      continue;
    }

    std::string* text = std::get<std::string*>(flag.value);
    if (!value) {
      if (args.empty()) return failure("flag needs an argument: -" + std::string(name));
      // The next argument is taken whatever it looks like, even "--" or one that starts with a
      // dash.
      value = args.front();
      args = args.subspan(1);
    }
    *text = *value;
  }
  return {};
}

std::string FlagSet::usage(std::string_view invocationName) const {
  std::string listing = "Usage of ";
  listing += invocationName;
  listing += ":\n";
  for (const auto& [name, flag] : flags_) {
    const bool isBoolean = std::holds_alternative<bool*>(flag.value);
    std::string entry = "  -" + name;
    if (!isBoolean) entry += " string";
    // Only a boolean with a one-byte name fits in four bytes, as "  -v" does, and keeps its usage
    // on the same line; "  -ab" has five and wraps.
    entry += entry.size() <= 4 ? "\t" : "\n    \t";
    entry += flag.usage;
    // A default of false or of an empty text is left out of the listing.
    if (isBoolean && flag.defaultText != "false") {
      entry += " (default " + flag.defaultText + ")";
    } else if (!isBoolean && !flag.defaultText.empty()) {
      entry += " (default " + quote(flag.defaultText) + ")";
    }
    listing += entry;
    listing += '\n';
  }
  return listing;
}

}  // namespace tolvane
