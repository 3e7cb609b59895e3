// Bodies of the fuzz targets, shared by the libFuzzer entries and the corpus replay test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "svg/escape.h"
#include "svg/sink.h"
#include "svg/writer.h"
#include "tolvane/cli.h"
#include "tolvane/compass.h"
#include "tolvane/config.h"
#include "tolvane/flag_set.h"

namespace tolvane::fuzz {

// What a body returns: the description of a broken invariant, or nothing.
using Finding = std::optional<std::string>;

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return size == 0 ? std::string_view{} : std::string_view(reinterpret_cast<const char*>(data), size);
}

// libFuzzer only notices a broken invariant as a crash.
inline void abortOn(const Finding& finding) {
  if (!finding) return;
  std::fprintf(stderr, "broken invariant: %s\n", finding->c_str());
  std::abort();
}

// Keeps every write as its own piece; fails the write numbered `failAt`
// (counted from 1) and accepts all the others.
class CollectingSink final : public svg::ByteSink {
 public:
  explicit CollectingSink(std::size_t failAt = std::numeric_limits<std::size_t>::max())
      : failAt_(failAt) {}

  bool take(std::string_view bytes) override {
    ++attempts;
    if (bytes.empty()) emptyWrites = true;
    if (attempts == failAt_) return false;
    pieces.emplace_back(bytes);
    text.append(bytes);
    return true;
  }

  std::vector<std::string> pieces;  // accepted writes only
  std::string text;                 // the accepted writes joined
  std::size_t attempts = 0;
  bool emptyWrites = false;

 private:
  std::size_t failAt_;
};

namespace detail {

inline bool sameRecord(const config& a, const config& b) {
  if (a.Width != b.Width || a.Height != b.Height || a.Axis.Top != b.Axis.Top ||
      a.Axis.Right != b.Axis.Right || a.Axis.Bottom != b.Axis.Bottom ||
      a.Axis.Left != b.Axis.Left || a.Points.size() != b.Points.size())
    return false;
  for (std::size_t i = 0; i < a.Points.size(); ++i) {
    const Point& p = a.Points[i];
    const Point& q = b.Points[i];
    if (p.Name != q.Name || p.X != q.X || p.Y != q.Y) return false;
  }
  return true;
}

// True when `text` starts with "line N: " for some N >= 1 (no leading zero).
inline bool startsWithLine(std::string_view text) {
  if (!text.starts_with("line ")) return false;
  std::size_t i = 5;
  if (i >= text.size() || text[i] < '1' || text[i] > '9') return false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return text.substr(i).starts_with(": ");
}

// Length of the strictly valid UTF-8 sequence at the start of `s` (shortest
// form, no surrogate, at most U+10FFFF); 0 when there is none.
inline std::size_t utf8Length(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto follows = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return 1;
  if (b0 < 0xC2 || b0 > 0xF4) return 0;
  if (b0 < 0xE0) return follows(1) ? 2 : 0;
  if (!follows(1) || !follows(2)) return 0;
  const unsigned char b1 = byte(1);
  if (b0 < 0xF0) {
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 > 0x9F)) return 0;
    return 3;
  }
  if (!follows(3) || (b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 > 0x8F)) return 0;
  return 4;
}

inline bool isNonCharacterFFFx(std::string_view seq) {
  return seq == "\xEF\xBF\xBE" || seq == "\xEF\xBF\xBF";
}

// Text that escaping must hand back unchanged once its entities are read:
// valid UTF-8 without C0 controls other than tab, line feed and carriage
// return, and without U+FFFE and U+FFFF.
inline bool isClean(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = utf8Length(s.substr(i));
    if (n == 0 || isNonCharacterFFFx(s.substr(i, n))) return false;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    i += n;
  }
  return true;
}

struct Entity {
  std::string_view text;
  char character;
};
inline constexpr Entity kEntities[] = {
    {"&#34;", '"'},  {"&#39;", '\''},  {"&amp;", '&'},   {"&lt;", '<'},
    {"&gt;", '>'},   {"&#x9;", '\t'},  {"&#xA;", '\n'},  {"&#xD;", '\r'},
};

// Checks escaped content and reads its entities back into `plain`.
inline Finding readEscaped(std::string_view out, std::string& plain) {
  for (std::size_t i = 0; i < out.size();) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == '&') {
      const Entity* match = nullptr;
      for (const Entity& e : kEntities) {
        if (out.substr(i).starts_with(e.text)) match = &e;
      }
      if (!match) return "a raw '&' at offset " + std::to_string(i);
      plain += match->character;
      i += match->text.size();
      continue;
    }
    if (c < 0x20) return "a control character at offset " + std::to_string(i);
    if (c == '"' || c == '\'' || c == '<' || c == '>')
      return "a raw markup character at offset " + std::to_string(i);
    const std::size_t n = utf8Length(out.substr(i));
    if (n == 0) return "invalid UTF-8 at offset " + std::to_string(i);
    if (isNonCharacterFFFx(out.substr(i, n))) return "U+FFFE or U+FFFF at offset " + std::to_string(i);
    plain.append(out.substr(i, n));
    i += n;
  }
  return std::nullopt;
}

inline std::string joined(const std::vector<std::string>& pieces, std::size_t count) {
  std::string all;
  for (std::size_t i = 0; i < count && i < pieces.size(); ++i) all += pieces[i];
  return all;
}

}  // namespace detail

// Raw bytes as a configuration file: a failure leaves an all-zero record and
// a reader message with a sane line number; a decoded record draws a whole
// document.
inline Finding checkDecode(std::string_view input) {
  config first;
  const std::optional<std::string> error = decodeConfig(input, first);
  if (error) {
    const std::string_view message = *error;
    if (!detail::sameRecord(first, config{})) return "a failure left a record that is not zero";
    if (!message.starts_with("yaml: ")) return "a message without the reader's prefix: " + *error;
    const std::string_view rest = message.substr(6);
    constexpr std::string_view listHead = "unmarshal errors:\n  ";
    if (rest.starts_with("line ") && !detail::startsWithLine(rest))
      return "a syntax error with a bad line number: " + *error;
    if (rest.starts_with("unmarshal errors:") &&
        (!rest.starts_with(listHead) || !detail::startsWithLine(rest.substr(listHead.size()))))
      return "an error list whose first entry has no line: " + *error;
    return std::nullopt;
  }

  CollectingSink sink;
  svg::SvgWriter writer(sink);
  writeCompass(writer, first);
  if (!sink.text.ends_with("</svg>\n")) return "the drawn document does not end with </svg>";
  return std::nullopt;
}

// Raw bytes as label content: escaping yields valid UTF-8 without raw markup
// or control characters, gives clean text back unchanged, writes no empty
// piece, stops at the first failed write, and writeText frames it exactly.
inline Finding checkEscape(std::string_view input) {
  CollectingSink all;
  if (!svg::escapeContent(all, input)) return "escapeContent failed on a sink that never fails";
  if (all.emptyWrites) return "escapeContent wrote an empty piece";
  if (input.empty() != all.text.empty()) return "escaped text is empty for a non-empty input, or the reverse";

  std::string plain;
  if (Finding bad = detail::readEscaped(all.text, plain)) return bad;
  if (detail::isClean(input) && plain != input) return "clean text did not come back unchanged";

  // A failure somewhere among the writes, chosen by the input.
  const std::size_t failAt = 1 + input.size() % (all.pieces.size() + 1);
  const bool fails = failAt <= all.pieces.size();
  CollectingSink failing(failAt);
  if (svg::escapeContent(failing, input) == fails) return "wrong result with a failing sink";
  if (failing.attempts != (fails ? failAt : all.pieces.size()))
    return "escapeContent went on writing after a failed write";
  if (failing.text != detail::joined(all.pieces, failAt - 1))
    return "a failing sink got other pieces than the first ones";

  constexpr std::string_view startTag = "<text x=\"-15\" y=\"9223372036854775807\" style=\"s\" >";
  CollectingSink element;
  svg::SvgWriter(element).writeText(-15, std::numeric_limits<std::int64_t>::max(), input, "s");
  if (element.text != std::string(startTag) + all.text + "</text>\n")
    return "writeText did not frame the escaped content";

  // The start tag is the first write, so the content's write failAt is one later.
  CollectingSink elementFailing(fails ? failAt + 1 : std::numeric_limits<std::size_t>::max());
  svg::SvgWriter(elementFailing).writeText(-15, std::numeric_limits<std::int64_t>::max(), input, "s");
  if (elementFailing.text != std::string(startTag) + failing.text + "</text>\n")
    return "writeText did not close the element after a failed content write";
  return std::nullopt;
}

// Splits on NUL into an argument vector; no bytes give no arguments.
inline std::vector<std::string_view> splitArguments(std::string_view input) {
  std::vector<std::string_view> args;
  if (input.empty()) return args;
  for (;;) {
    const std::size_t nul = input.find('\0');
    args.push_back(input.substr(0, nul));
    if (nul == std::string_view::npos) break;
    input.remove_prefix(nul + 1);
  }
  return args;
}

// Bytes split on NUL as the arguments after the invocation name, parsed with
// the program's options: same outcome each time, and every message has one of
// the parser's forms.
inline Finding checkFlags(std::string_view input) {
  const std::vector<std::string_view> args = splitArguments(input);
  CliOptions options{true, "stale"};
  FlagSet flags;
  defineCliFlags(flags, options);
  const ParseOutcome outcome = flags.parse(args);

  CliOptions againOptions;
  FlagSet again;
  defineCliFlags(again, againOptions);
  const ParseOutcome second = again.parse(args);
  if (second.status != outcome.status || second.message != outcome.message ||
      againOptions.helpFlag != options.helpFlag || againOptions.configFlag != options.configFlag)
    return "two parses of the same arguments disagree";

  const std::string_view message = outcome.message;
  if (outcome.status != ParseStatus::error) {
    if (!message.empty()) return "a message without an error: " + outcome.message;
  } else if (!message.starts_with("bad flag syntax: -") &&
             !message.starts_with("flag provided but not defined: -") &&
             message != "flag needs an argument: -c" &&
             !(message.starts_with("invalid boolean value \"") &&
               message.ends_with("\" for -h: parse error"))) {
    return "an error message of no known form: " + outcome.message;
  }
  if (!flags.usage("tolvane").starts_with("Usage of tolvane:\n  -c string\n"))
    return "the usage listing does not start with -c";
  return std::nullopt;
}

}  // namespace tolvane::fuzz
