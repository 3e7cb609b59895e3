// The parser: tokens into events, by YAML 1.1's grammar, up to the end of the first document.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "yaml/event.h"
#include "yaml/scanner.h"

namespace yaml {

class Parser {
 public:
  // `wholeLines` off reads every line token by token, which reads the same:
  // a check of the lines read at once.
  Parser(const Input& input, TextStore& store, bool wholeLines = true)
      : scanner_(input, store), wholeLines_(wholeLines) {}

  // The next event, valid until the next call; null once parsing has failed
  // (see problem()).
  const Event* next();
  // Reads the next line of the block mapping at hand at once into `line`,
  // where the parser stands between its entries with nothing due and the
  // line is a plain "key: value": as if next() had handed out its two plain
  // scalars, which a caller that needs only their texts and lines does
  // without. False, with nothing read, anywhere else.
  bool nextPlainLine(PlainEntry& line) { return betweenEntries() && scanner_.scanSimpleEntry(line); }
  // The same for a line "- key: value" that ends the block mapping at hand,
  // an item of a block sequence, and begins the next item's mapping with
  // its first entry: as if next() had handed out the end of the one, the
  // start of the other (no anchor, no tag) and the line's two plain scalars.
  bool nextItemLine(PlainEntry& line) { return betweenEntries() && takeNextItem(line); }
  const Problem& problem() const { return failed_ ? problem_ : scanner_.problem(); }

 private:
  enum class State : std::uint8_t {
    StreamStart,
    ImplicitDocumentStart,
    DocumentStart,
    DocumentContent,
    DocumentEnd,
    BlockNode,
    BlockNodeOrIndentlessSequence,
    FlowNode,
    BlockSequenceFirstEntry,
    BlockSequenceEntry,
    IndentlessSequenceEntry,
    BlockMappingFirstKey,
    BlockMappingKey,
    BlockMappingValue,
    FlowSequenceFirstEntry,
    FlowSequenceEntry,
    FlowSequenceEntryMappingKey,
    FlowSequenceEntryMappingValue,
    FlowSequenceEntryMappingEnd,
    FlowMappingFirstKey,
    FlowMappingKey,
    FlowMappingValue,
    FlowMappingEmptyValue,
    End,
  };
  // Where blockMappingKey would read the mapping's next line at once.
  bool betweenEntries() const {
    return wholeLines_ && !failed_ && readyFrom_ == readyTo_ && state_ == State::BlockMappingKey;
  }
  // Reads a "- key: value" line that ends the block mapping at hand, where
  // its sequence goes on; the next item's mapping takes its mark's place.
  bool takeNextItem(PlainEntry& line) {
    if (states_.empty() || states_.back() != State::BlockSequenceEntry || !scanner_.scanNextItem(line))
      return false;
    marks_.back() = line.keyStart;
    return true;
  }
  bool step(Event& event);
  bool streamStart(Event& event);
  bool documentStart(Event& event, bool implicit);
  bool documentContent(Event& event);
  bool documentEnd(Event& event);
  bool node(Event& event, bool block, bool indentlessSequence);
  bool blockSequenceEntry(Event& event, bool first);
  bool indentlessSequenceEntry(Event& event);
  bool blockMappingKey(Event& event, bool first);
  // The scalars of a line read at once, and how many events are due before the next token.
  static void plainEntry(Event& key, Event& value, const PlainEntry& entry);
  // An item's line read at once: its mapping's start into `start`, then its
  // scalars due from ready_[at] on.
  void itemEvents(Event& start, std::uint8_t at, const PlainEntry& entry);
  void due(std::uint8_t count) {
    readyFrom_ = 0;
    readyTo_ = count;
  }
  bool blockMappingValue(Event& event);
  bool flowSequenceEntry(Event& event, bool first);
  bool flowSequenceEntryMappingKey(Event& event);
  bool flowSequenceEntryMappingValue(Event& event);
  bool flowSequenceEntryMappingEnd(Event& event);
  bool flowMappingKey(Event& event, bool first);
  bool flowMappingValue(Event& event, bool empty);
  bool flowEntry(bool first, TokenType end, std::string_view problem, const Token*& token);
  bool endCollection(Event& event, EventType type, const Token& token);
  bool processDirectives();
  bool emptyScalar(Event& event, const Mark& mark);
  // `stops`: a bit per token type (bit()) that ends the indicator's node.
  bool afterIndicator(Event& event, State next, bool indentlessSequence, std::uint32_t stops);
  // Pops the state to return to once the current node is done.
  State popState();
  const Token* peek() { return scanner_.peek(); }
  void skip() { scanner_.skip(); }
  bool fail(std::string_view text, const Mark& mark);
  bool fail(std::string_view text, const Mark& mark, const Mark& context);

  Scanner scanner_;
  bool wholeLines_;
  State state_ = State::StreamStart;
  std::vector<State> states_;
  std::vector<Mark> marks_;
  // The prefix of each tag handle the document knows. Ordered rather than
  // hashed: a file cannot choose handles that make finding one slow.
  std::map<std::string_view, std::string_view> tagDirectives_;
  Problem problem_;
  bool failed_ = false;
  Event event_;
  PlainEntry line_;  // made once: most calls read a line into it
  // Events of a line read at once, due on the next calls.
  Event ready_[3];
  std::uint8_t readyFrom_ = 0, readyTo_ = 0;
};

}  // namespace yaml
