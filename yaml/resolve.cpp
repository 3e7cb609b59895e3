// Scalar resolution: the fixed words, then by first character the numeric readings or text.
#include "yaml/resolve.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "yaml/number.h"
#include "yaml/timestamp.h"

namespace yaml {
namespace {

struct FixedWord {
  std::string_view text;
  Resolved resolved;
};

constexpr Resolved real(double value) { return {.reading = Reading::Float, .real = value}; }
constexpr Resolved yes{.reading = Reading::Bool, .boolean = true, .integer = 0};
constexpr Resolved no{.reading = Reading::Bool, .boolean = false, .integer = 0};
constexpr Resolved null{.reading = Reading::Null, .integer = 0};
constexpr Resolved notANumber = real(std::numeric_limits<double>::quiet_NaN());
constexpr Resolved infinity = real(std::numeric_limits<double>::infinity());
constexpr Resolved minusInfinity = real(-std::numeric_limits<double>::infinity());

constexpr FixedWord fixedWords[] = {
    {"y", yes},    {"Y", yes},    {"yes", yes}, {"Yes", yes}, {"YES", yes}, {"true", yes},
    {"True", yes}, {"TRUE", yes}, {"on", yes},  {"On", yes},  {"ON", yes},
    {"n", no},     {"N", no},     {"no", no},   {"No", no},   {"NO", no},   {"false", no},
    {"False", no}, {"FALSE", no}, {"off", no},  {"Off", no},  {"OFF", no},
    {"~", null},   {"null", null}, {"Null", null}, {"NULL", null},
    {".nan", notANumber}, {".NaN", notANumber}, {".NAN", notANumber},
    {".inf", infinity},  {".Inf", infinity},  {".INF", infinity},
    {"+.inf", infinity}, {"+.Inf", infinity}, {"+.INF", infinity},
    {"-.inf", minusInfinity}, {"-.Inf", minusInfinity}, {"-.INF", minusInfinity},
};

constexpr std::size_t longestFixedWord = 5;

// A text of at most longestFixedWord bytes as one number, its length included,
// so that looking a word up compares integers instead of calling memcmp.
constexpr std::uint64_t packWord(std::string_view text) {
  std::uint64_t key = text.size();
  for (const char c : text) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

// Fixed words by their packed text modulo wordBuckets, the smallest count of
// buckets at which no two words share one: a look-up is one comparison.
constexpr std::size_t maxWordBuckets = 256;

constexpr bool wordsCollide(std::size_t buckets) {
  std::array<bool, maxWordBuckets> used{};
  for (const FixedWord& word : fixedWords) {
    const std::size_t bucket = packWord(word.text) % buckets;
    if (used[bucket]) return true;
    used[bucket] = true;
  }
  return false;
}

constexpr std::size_t wordBuckets = [] {
  std::size_t buckets = std::size(fixedWords);
  while (wordsCollide(buckets)) ++buckets;  // past maxWordBuckets, compilation fails
  return buckets;
}();

struct WordSlot {
  std::uint64_t key = 0;  // 0 for an empty slot: only the empty text packs to 0
  const Resolved* resolved = nullptr;
};

constexpr auto wordTable = [] {
  std::array<WordSlot, wordBuckets> table{};
  for (const FixedWord& word : fixedWords)
    table[packWord(word.text) % wordBuckets] = {packWord(word.text), &word.resolved};
  return table;
}();

const Resolved* findFixedWord(std::string_view text) {
  if (text.size() > longestFixedWord) return nullptr;
  const std::uint64_t key = packWord(text);
  const WordSlot& slot = wordTable[key % wordBuckets];
  return slot.key == key ? slot.resolved : nullptr;
}

// An integer, else a float, with every "_" ignored; text when it is neither.
Resolved resolveNumber(std::string_view text) {
  std::string withoutUnderscores;  // made only where there is one
  if (text.find('_') != std::string_view::npos) {
    std::erase(withoutUnderscores.assign(text), '_');
    text = withoutUnderscores;
  }
  if (const std::optional<Resolved> integer = readInteger(text)) return *integer;
  if (const std::optional<double> value = readFloat(text)) return real(*value);
  return {};
}

}  // namespace

// resolvesToNull spells the null words out: they must be this table's.
static_assert([] {
  for (const FixedWord& word : fixedWords)
    if (resolvesToNull(word.text) != (word.resolved.reading == Reading::Null)) return false;
  // ...and as many: "~", "null", "Null", "NULL".
  return std::count_if(std::begin(fixedWords), std::end(fixedWords), [](const FixedWord& word) {
           return word.resolved.reading == Reading::Null;
         }) == 4;
}());

Resolved resolveScalar(std::string_view text, bool allowDate) {
  if (text.empty()) return null;
  switch (text.front()) {
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
      // No fixed word starts with a digit: none is looked up.
      if (std::int64_t decimal; readPlainDecimal(text, decimal))
        return {.reading = Reading::Int, .integer = decimal};
      if (allowDate && isTimestamp(text)) return {.reading = Reading::Timestamp, .integer = 0};
      return resolveNumber(text);
    case '+': case '-': case '.':
      // A word (".nan", "-.inf") or a number, never a date: a year leads it.
      if (const Resolved* word = findFixedWord(text)) return *word;
      return resolveNumber(text);
    case 'y': case 'Y': case 'n': case 'N': case 't': case 'T':
    case 'f': case 'F': case 'o': case 'O': case '~':
      if (const Resolved* word = findFixedWord(text)) return *word;
      break;
  }
  return {};
}

}  // namespace yaml
