// Event-driven construction of the node tree over libyaml, one document, no recursion.
#include "yaml/parse.h"

#include <yaml.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "yaml/byte_order_marks.h"
#include "yaml/escapes.h"
#include "yaml/syntax_error.h"

namespace yaml {
namespace {

// A file rarely holds "\'" escapes; each double-quoted scalar with one costs
// a new parse, so past this many the file gets libyaml's own answer.
constexpr int maxRewrites = 16;

// libyaml decodes whatever its raw buffer holds at once; handing it at most
// this many bytes at a time fixes how far ahead of the scanner an encoding
// error can be noticed.
constexpr std::size_t readWindow = 512;

struct Source {
  std::string_view content;
  std::size_t position = 0;
  yaml_parser_t* parser = nullptr;
};

int readHandler(void* data, unsigned char* buffer, size_t size, size_t* sizeRead) {
  auto& source = *static_cast<Source*>(data);
  auto held = static_cast<std::size_t>(buffer - source.parser->raw_buffer.start);
  std::size_t room = held < readWindow ? readWindow - held : 1;
  std::size_t count = std::min({size, room, source.content.size() - source.position});
  // Empty content may have no data pointer at all, which memcpy must not get.
  if (count != 0) std::memcpy(buffer, source.content.data() + source.position, count);
  source.position += count;
  *sizeRead = count;
  return 1;
}

std::uint32_t lineOf(const yaml_mark_t& mark) {
  constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::min(mark.line + 1, most));
}

std::string libyamlError(const yaml_parser_t& parser) {
  const char* problem = parser.problem ? parser.problem : "out of memory";
  ProblemClass problemClass = ProblemClass::Structure;
  if (parser.error == YAML_READER_ERROR || parser.error == YAML_MEMORY_ERROR)
    problemClass = ProblemClass::Encoding;
  else if (parser.error == YAML_SCANNER_ERROR)
    problemClass = ProblemClass::Token;
  return syntaxErrorMessage(problemClass, parser.problem_mark.line, parser.context_mark.line,
                            problem);
}

class Parser {
 public:
  explicit Parser(std::string_view content) {
    yaml_parser_initialize(&parser_);
    source_.content = content;
    source_.parser = &parser_;
    yaml_parser_set_input(&parser_, readHandler, &source_);
  }
  ~Parser() { yaml_parser_delete(&parser_); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  yaml_parser_t* get() { return &parser_; }

 private:
  yaml_parser_t parser_{};
  Source source_;
};

// Owns a libyaml token or event, deleting it when it goes out of scope. It
// must be filled by yaml_parser_scan or yaml_parser_parse, which erase it
// before anything else, so it is not erased here too: one per event adds up.
template <class T, void (*destroy)(T*)>
class Owned {
 public:
  Owned() = default;
  ~Owned() { destroy(&value_); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T* get() { return &value_; }
  const T& operator*() const { return value_; }

 private:
  T value_;
};

using Token = Owned<yaml_token_t, yaml_token_delete>;
using Event = Owned<yaml_event_t, yaml_event_delete>;

// Only YAML 1.1 is read. libyaml also takes 1.2, and reports nothing until the
// document starts, so the directives are scanned on their own first; any
// other problem there is left for the parse to report.
std::optional<std::string> checkVersion(std::string_view content) {
  Parser scanner(content);
  for (;;) {
    Token token;
    if (!yaml_parser_scan(scanner.get(), token.get())) return std::nullopt;
    switch ((*token).type) {
      case YAML_STREAM_START_TOKEN:
      case YAML_TAG_DIRECTIVE_TOKEN:
        break;
      case YAML_VERSION_DIRECTIVE_TOKEN: {
        const auto& version = (*token).data.version_directive;
        if (version.major != 1 || version.minor != 1)
          return syntaxErrorMessage(ProblemClass::Structure, (*token).start_mark.line, 0,
                                    "found incompatible YAML document");
        break;
      }
      default:
        return std::nullopt;
    }
  }
}

}  // namespace

class TreeBuilder {
 public:
  TreeBuilder(Tree& tree, TreeListener* listener) : tree_(tree), listener_(listener) {}

  std::optional<std::string> build(std::string_view content);

 private:
  std::optional<std::string> parse(std::string_view content, std::optional<std::string>& rewritten);
  std::optional<std::string> handle(const yaml_event_t& event);
  std::optional<std::string> scalar(const yaml_event_t& event);
  std::optional<std::string> checkEscapes(const yaml_event_t& scalar);
  std::uint32_t add(NodeKind kind, const yaml_mark_t& mark);
  std::uint32_t store(std::string_view text, bool terminate);
  void annotate(std::uint32_t index, const yaml_char_t* anchor, const yaml_char_t* tag);
  std::optional<std::string> open(NodeKind kind, bool flow, const yaml_event_t& event,
                                  const yaml_char_t* anchor, const yaml_char_t* tag);
  void close();

  enum class Level : std::uint8_t { none, flow, block };
  struct Open {
    std::uint32_t index;
    Level level;         // the nesting it added to
    std::size_t column;  // where it starts
    bool mapping = false;
  };

  Tree& tree_;
  TreeListener* listener_;
  bool following_ = false;  // the listener follows each event
  // The last event is not worth waking the decoder for: a collection just
  // opened, or a scalar or alias in a mapping, which is decoded in one go
  // when the mapping ends. Items of a list are woken for, so that each can
  // be dropped once decoded.
  bool idle_ = false;
  std::vector<Open> open_;  // the document and the collections not yet ended
  std::size_t flowLevels_ = 0;
  std::size_t blockLevels_ = 0;
  std::unordered_map<std::string, std::uint32_t> anchors_;
  bool finished_ = false;
  std::string_view content_;
  std::optional<ByteOffsets> offsets_;  // set when double-quoted scalars need a look
};

std::optional<std::string> TreeBuilder::build(std::string_view content) {
  if (content.size() >= std::numeric_limits<std::uint32_t>::max())
    return "yaml: input is too large";
  if (auto error = checkVersion(content)) return error;
  std::string source;
  auto hidden = hideInnerByteOrderMarks(content);
  if (hidden) {
    source = std::move(*hidden);
    content = source;
  }
  following_ = listener_ && !hidden;
  for (int rewrites = 0;; ++rewrites) {
    std::optional<std::string> rewritten;
    auto error = parse(content, rewritten);
    if (rewritten && rewrites < maxRewrites) {
      source = std::move(*rewritten);
      content = source;
      continue;
    }
    if (hidden) {
      restoreByteOrderMarks(tree_.arena_.bytes());
      if (error) restoreByteOrderMarks(*error);
      // Texts are read only once their marks are back.
      if (!error && listener_) {
        listener_->restart();
        listener_->grown(content.size());
      }
    }
    return error;
  }
}

// One parse of `content`; sets `rewritten` when it failed only on a "\'" escape.
std::optional<std::string> TreeBuilder::parse(std::string_view content,
                                              std::optional<std::string>& rewritten) {
  tree_ = Tree{};
  if (following_) listener_->restart();
  open_.clear();
  flowLevels_ = blockLevels_ = 0;
  anchors_.clear();
  finished_ = false;
  content_ = content;
  offsets_.reset();
  if (!isUtf16(content) && content.find('\\') != std::string_view::npos) offsets_.emplace(content);
  // Texts are at most as long as the content they come from, except where
  // UTF-16 turns into UTF-8; reserving spares the copies of a growing arena.
  tree_.arena_.reserve(content.size() + 16);
  // Configurations spend four bytes or more on a node. Room reserved and never
  // touched costs address space only; a vector that grows copies itself and
  // holds both copies at once.
  tree_.nodes_.reserve(content.size() / 4 + 16);

  Parser parser(content);
  std::size_t position = 0;
  while (!finished_) {
    {
      Event event;
      if (!yaml_parser_parse(parser.get(), event.get())) {
        const yaml_parser_t& failed = *parser.get();
        if (offsets_ && failed.error == YAML_SCANNER_ERROR &&
            std::string_view(failed.problem) == "found unknown escape character")
          rewritten =
              rewriteApostropheEscapes(content, ByteOffsets(content).at(failed.problem_mark.index));
        return libyamlError(failed);
      }
      if (auto error = handle(*event)) return error;
      position = (*event).end_mark.index;
    }
    // The event is gone by now: a long text is not held three times over.
    if (following_ && !idle_) listener_->grown(position);
  }
  return std::nullopt;
}

// libyaml reads "\/" as "/"; our reader refuses it where libyaml's scanner would stop.
std::optional<std::string> TreeBuilder::checkEscapes(const yaml_event_t& scalar) {
  if (!offsets_ || scalar.data.scalar.style != YAML_DOUBLE_QUOTED_SCALAR_STYLE) return std::nullopt;
  std::size_t start = offsets_->at(scalar.start_mark.index);
  std::string_view source = content_.substr(start, offsets_->at(scalar.end_mark.index) - start);
  std::size_t slash = findSlashEscape(source);
  if (slash == std::string_view::npos) return std::nullopt;
  std::size_t line = scalar.start_mark.line + countLineBreaks(source.substr(0, slash));
  return syntaxErrorMessage(ProblemClass::Token, line, scalar.start_mark.line,
                            "found unknown escape character");
}

std::optional<std::string> TreeBuilder::handle(const yaml_event_t& event) {
  // Most events are scalars: a test first is cheaper than a jump through a
  // table that event kinds in turn keep mispredicting.
  if (event.type == YAML_SCALAR_EVENT) [[likely]]
    return scalar(event);
  idle_ = false;
  switch (event.type) {
    case YAML_STREAM_END_EVENT:
      finished_ = true;
      break;
    case YAML_DOCUMENT_START_EVENT:
      open_.push_back({add(NodeKind::Document, event.start_mark), Level::none, 0});
      break;
    case YAML_DOCUMENT_END_EVENT:
      close();
      // Only the first document counts; what follows is not even scanned.
      finished_ = true;
      break;
    case YAML_MAPPING_START_EVENT:
      return open(NodeKind::Mapping, event.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE,
                  event, event.data.mapping_start.anchor, event.data.mapping_start.tag);
    case YAML_SEQUENCE_START_EVENT:
      return open(NodeKind::Sequence, event.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE,
                  event, event.data.sequence_start.anchor, event.data.sequence_start.tag);
    case YAML_MAPPING_END_EVENT:
    case YAML_SEQUENCE_END_EVENT:
      close();
      break;
    case YAML_ALIAS_EVENT: {
      std::string name(reinterpret_cast<const char*>(event.data.alias.anchor));
      auto found = anchors_.find(name);
      if (found == anchors_.end()) return "yaml: unknown anchor '" + name + "' referenced";
      std::uint32_t index = add(NodeKind::Alias, event.start_mark);
      tree_.nodes_[index].a = found->second;
      tree_.nodes_[index].b = store(name, true);
      idle_ = open_.back().mapping;
      break;
    }
    case YAML_SCALAR_EVENT:
    case YAML_STREAM_START_EVENT:
    case YAML_NO_EVENT:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> TreeBuilder::scalar(const yaml_event_t& event) {
  const auto& scalar = event.data.scalar;
  std::uint32_t index = add(NodeKind::Scalar, event.start_mark);
  Node& node = tree_.nodes_[index];
  node.a = store({reinterpret_cast<const char*>(scalar.value), scalar.length}, false);
  node.b = static_cast<std::uint32_t>(scalar.length);
  node.plain = scalar.style == YAML_PLAIN_SCALAR_STYLE;
  // Most scalars carry neither anchor nor tag, and most files no escape.
  if (scalar.anchor || scalar.tag) annotate(index, scalar.anchor, scalar.tag);
  idle_ = open_.back().mapping;
  if (offsets_) return checkEscapes(event);
  return std::nullopt;
}

// Every event adds a node: kept inline, the common case costs a few stores.
[[gnu::always_inline]] inline std::uint32_t TreeBuilder::add(NodeKind kind,
                                                             const yaml_mark_t& mark) {
  auto index = static_cast<std::uint32_t>(tree_.nodes_.size());
  // Made in place: a node built apart and copied in would be read back as a
  // whole right after being written field by field, which stalls the copy.
  Node& node = tree_.nodes_.emplace_back();
  node.kind = kind;
  node.line = lineOf(mark);
  return index;
}

std::uint32_t TreeBuilder::store(std::string_view text, bool terminate) {
  return tree_.arena_.append(text, terminate);
}

void TreeBuilder::annotate(std::uint32_t index, const yaml_char_t* anchor, const yaml_char_t* tag) {
  if (anchor) {
    anchors_[reinterpret_cast<const char*>(anchor)] = index;
    tree_.keptBelow_ = index + 1;
  }
  if (tag) {
    tree_.nodes_[index].tagged = true;
    tree_.tags_.emplace_back(index, store(reinterpret_cast<const char*>(tag), true));
  }
}

// Flow collections and block indentation levels are limited apart. A block
// list written at its key's own column opens no indentation level.
std::optional<std::string> TreeBuilder::open(NodeKind kind, bool flow, const yaml_event_t& event,
                                             const yaml_char_t* anchor, const yaml_char_t* tag) {
  const Open& parent = open_.back();
  const std::size_t column = event.start_mark.column;
  Level level = flow ? Level::flow : Level::block;
  if (!flow && kind == NodeKind::Sequence && parent.mapping && parent.level == Level::block &&
      parent.column == column)
    level = Level::none;
  std::size_t& levels = level == Level::flow ? flowLevels_ : blockLevels_;
  if (level != Level::none && ++levels > maxDepth)
    return syntaxErrorMessage(ProblemClass::Token, event.start_mark.line, 0,
                              "exceeded max depth of " + std::to_string(maxDepth));
  std::uint32_t index = add(kind, event.start_mark);
  annotate(index, anchor, tag);
  open_.push_back({index, level, column, kind == NodeKind::Mapping});
  idle_ = true;
  return std::nullopt;
}

void TreeBuilder::close() {
  const Open& done = open_.back();
  if (done.level == Level::flow) --flowLevels_;
  if (done.level == Level::block) --blockLevels_;
  tree_.nodes_[done.index].a = static_cast<std::uint32_t>(tree_.nodes_.size());
  open_.pop_back();
}

std::optional<std::string> parseFirstDocument(std::string_view content, Tree& tree,
                                              TreeListener* listener) {
  return TreeBuilder(tree, listener).build(content);
}

}  // namespace yaml
