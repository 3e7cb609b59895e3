// The strict decoder: record mapping, merge keys, aliases with their limits, value errors.
#include "yaml/decode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "yaml/scalar.h"

namespace yaml {

const Type int64Type{TypeKind::Int64, "std::int64_t", &detail::resetValue<std::int64_t>};
const Type textType{TypeKind::Text, "std::string", &detail::resetValue<std::string>};

namespace {

// Past 100 aliased nodes and 1000 in all, the share of nodes reached through
// aliases may not pass this; it shrinks as documents grow.
double allowedAliasShare(std::uint64_t decoded) {
  if (decoded <= 400000) return 0.99;
  if (decoded >= 4000000) return 0.10;
  return 0.99 - 0.89 * static_cast<double>(decoded - 400000) / (4000000 - 400000);
}

std::string quotedValue(std::string_view text) {
  std::string out = " `";
  if (text.size() > 10) {
    out.append(text.substr(0, 7));
    out += "...";
  } else {
    out.append(text);
  }
  out += '`';
  return out;
}

class Decoder {
 public:
  explicit Decoder(const Tree& tree) : tree_(tree) {}

  std::optional<std::string> run(const Type& type, void* value);

 private:
  // Each returns false when decoding must stop at once (stop_ holds why).
  bool value(std::uint32_t index, const Type& type, void* dest);
  bool record(std::uint32_t mapping, const Type& type, void* dest);
  bool merge(std::uint32_t index, const Type& type, void* dest);
  bool list(std::uint32_t sequence, const Type& type, void* dest);
  bool scalar(std::uint32_t index, const Type& type, void* dest);
  // Decodes a key as text; `skip` is set when it is no text at all.
  bool key(std::uint32_t index, std::string& text, bool& skip);
  bool visit();
  bool enterAlias(std::uint32_t alias);
  bool stop(std::string message);
  // Value errors name the line of the node itself, also when an alias led to it.
  void typeError(std::uint32_t index, std::string_view tag, const Type& type);
  bool isMergeKey(std::uint32_t index) const;

  const Tree& tree_;
  std::uint64_t decoded_ = 0;
  std::uint64_t aliased_ = 0;
  unsigned aliasDepth_ = 0;
  std::vector<std::uint32_t> active_;  // collections being decoded, outermost first
  std::vector<std::string> errors_;  // value errors in the order met
  std::string stop_;
};

std::optional<std::string> Decoder::run(const Type& type, void* dest) {
  if (tree_.empty()) return std::nullopt;
  const std::uint32_t root = 1;
  bool completed = visit() && value(root, type, dest);
  if (!completed) return "yaml: " + stop_;
  if (errors_.empty()) return std::nullopt;
  std::string message = "yaml: unmarshal errors:";
  for (const auto& error : errors_) {
    message += "\n  ";
    message += error;
  }
  return message;
}

bool Decoder::stop(std::string message) {
  stop_ = std::move(message);
  return false;
}

bool Decoder::visit() {
  ++decoded_;
  if (aliasDepth_ > 0) ++aliased_;
  if (aliased_ > 100 && decoded_ > 1000 &&
      static_cast<double>(aliased_) / static_cast<double>(decoded_) > allowedAliasShare(decoded_))
    return stop("document contains excessive aliasing");
  return true;
}

bool Decoder::enterAlias(std::uint32_t alias) {
  std::uint32_t target = tree_.node(alias).a;
  if (std::find(active_.begin(), active_.end(), target) != active_.end())
    return stop("anchor '" + std::string(tree_.aliasName(tree_.node(alias))) +
                "' value contains itself");
  ++aliasDepth_;
  return true;
}

void Decoder::typeError(std::uint32_t index, std::string_view tag, const Type& type) {
  const Node& node = tree_.node(index);
  std::string text = "line " + std::to_string(node.line) + ": cannot unmarshal ";
  text += tag;
  if (node.kind == NodeKind::Scalar) text += quotedValue(tree_.text(node));
  text += " into ";
  text += type.name;
  errors_.push_back(std::move(text));
}

bool Decoder::value(std::uint32_t index, const Type& type, void* dest) {
  if (!visit()) return false;
  const Node& node = tree_.node(index);
  switch (node.kind) {
    case NodeKind::Alias: {
      if (!enterAlias(index)) return false;
      bool ok = value(node.a, type, dest);
      --aliasDepth_;
      return ok;
    }
    case NodeKind::Mapping:
      if (type.kind == TypeKind::Record) return record(index, type, dest);
      typeError(index, node.tagged ? shortTag(tree_.tag(index)) : "!!map", type);
      return true;
    case NodeKind::Sequence:
      if (type.kind == TypeKind::List) return list(index, type, dest);
      typeError(index, node.tagged ? shortTag(tree_.tag(index)) : "!!seq", type);
      return true;
    case NodeKind::Scalar:
      return scalar(index, type, dest);
    case NodeKind::Document:
      break;
  }
  return true;
}

bool Decoder::scalar(std::uint32_t index, const Type& type, void* dest) {
  ScalarValue scalarValue;
  if (auto error = interpretScalar(tree_, index, scalarValue)) return stop(std::move(*error));
  const Resolved& resolved = scalarValue.resolved;
  if (resolved.reading == Reading::Null) {
    type.reset(dest);
    return true;
  }
  switch (type.kind) {
    case TypeKind::Text:
      static_cast<std::string*>(dest)->assign(scalarValue.text);
      return true;
    case TypeKind::Int64: {
      auto& out = *static_cast<std::int64_t*>(dest);
      if (resolved.reading == Reading::Int) {
        out = resolved.integer;
        return true;
      }
      // Floats in range truncate toward zero; 2^63 is the first value out of range.
      constexpr double limit = 9223372036854775808.0;
      if (resolved.reading == Reading::Float && resolved.real >= -limit && resolved.real < limit) {
        out = static_cast<std::int64_t>(resolved.real);
        return true;
      }
      break;
    }
    case TypeKind::Record:
    case TypeKind::List:
      break;
  }
  typeError(index, scalarValue.tag, type);
  return true;
}

bool Decoder::list(std::uint32_t sequence, const Type& type, void* dest) {
  active_.push_back(sequence);
  type.reset(dest);
  const std::uint32_t end = tree_.node(sequence).a;
  std::size_t count = 0;
  for (std::uint32_t item = sequence + 1; item < end; item = tree_.skip(item)) ++count;
  type.reserve(dest, count);
  for (std::uint32_t item = sequence + 1; item < end; item = tree_.skip(item)) {
    if (!value(item, *type.element, type.append(dest))) return false;
  }
  active_.pop_back();
  return true;
}

bool Decoder::isMergeKey(std::uint32_t index) const {
  const Node& node = tree_.node(index);
  if (node.kind != NodeKind::Scalar || tree_.text(node) != "<<") return false;
  return node.tagged ? tree_.tag(index) == mergeTag : node.plain;
}

bool Decoder::key(std::uint32_t index, std::string& text, bool& skip) {
  skip = false;
  if (!visit()) return false;
  const Node& node = tree_.node(index);
  if (node.kind == NodeKind::Alias) {
    if (!enterAlias(index)) return false;
    bool ok = key(node.a, text, skip);
    --aliasDepth_;
    return ok;
  }
  if (node.kind != NodeKind::Scalar) {
    typeError(index, node.kind == NodeKind::Mapping ? "!!map" : "!!seq", textType);
    skip = true;
    return true;
  }
  ScalarValue scalarValue;
  if (auto error = interpretScalar(tree_, index, scalarValue)) return stop(std::move(*error));
  if (scalarValue.resolved.reading == Reading::Null)
    text.clear();
  else
    text.assign(scalarValue.text);
  return true;
}

bool Decoder::record(std::uint32_t mapping, const Type& type, void* dest) {
  active_.push_back(mapping);
  std::uint32_t seen = 0;  // fields this mapping has set
  std::string name;
  const std::uint32_t end = tree_.node(mapping).a;
  for (std::uint32_t keyIndex = mapping + 1; keyIndex < end;) {
    const std::uint32_t valueIndex = tree_.skip(keyIndex);
    const std::uint32_t next = tree_.skip(valueIndex);
    if (isMergeKey(keyIndex)) {
      if (!merge(valueIndex, type, dest)) return false;
      keyIndex = next;
      continue;
    }
    bool skip = false;
    if (!key(keyIndex, name, skip)) return false;
    if (!skip) {
      const std::uint32_t line = tree_.node(keyIndex).line;
      auto found = std::find_if(type.fields.begin(), type.fields.end(),
                                [&](const Field& field) { return field.key == name; });
      if (found == type.fields.end()) {
        errors_.push_back("line " + std::to_string(line) + ": field " + name +
                          " not found in type " + std::string(type.name));
      } else {
        const auto bit = std::uint32_t{1} << (found - type.fields.begin());
        if (seen & bit) {
          errors_.push_back("line " + std::to_string(line) + ": field " + name +
                            " already set in type " + std::string(type.name));
        } else {
          seen |= bit;
          if (!value(valueIndex, *found->type, found->access(dest))) return false;
        }
      }
    }
    keyIndex = next;
  }
  active_.pop_back();
  return true;
}

bool Decoder::merge(std::uint32_t index, const Type& type, void* dest) {
  auto isMap = [&](std::uint32_t i) {
    return tree_.node(tree_.resolveAlias(i)).kind == NodeKind::Mapping;
  };
  const std::string_view wantMap = "map merge requires map or sequence of maps as the value";
  const Node& node = tree_.node(index);
  if (node.kind != NodeKind::Sequence) {
    if (!isMap(index)) return stop(std::string(wantMap));
    return value(index, type, dest);
  }
  // Items merge from the last to the first, so earlier ones win.
  std::vector<std::uint32_t> items;
  for (std::uint32_t item = index + 1; item < node.a; item = tree_.skip(item)) items.push_back(item);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!isMap(*it)) return stop(std::string(wantMap));
    if (!value(*it, type, dest)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> decode(const Tree& tree, const Type& type, void* value) {
  return Decoder(tree).run(type, value);
}

}  // namespace yaml
