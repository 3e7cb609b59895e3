// The parser's steps that make no event: the %YAML and %TAG directives, tag handles and problems.
#include "yaml/parser.h"

#include "yaml/scalar.h"

namespace yaml {

bool ParserCore::fail(std::string_view text, const Mark& mark) {
  problem_ = {ProblemClass::Structure, std::string(text), mark, Mark{}};
  return false;
}

bool ParserCore::processDirectives() {
  bool version = false;
  for (const Token* token = peek();; token = peek()) {
    if (!token) return false;
    if (token->type == TokenType::VersionDirective) {
      if (version) return fail("found duplicate %YAML directive", token->start);
      if (token->major != 1 || token->minor != 1) return fail("found incompatible YAML document", token->start);
      version = true;
    } else if (token->type == TokenType::TagDirective) {
      if (!tagDirectives_.try_emplace(token->value, token->suffix).second)
        return fail("found duplicate %TAG directive", token->start);
    } else {
      break;
    }
    skip();
  }
  // The standard handles, unless the document gave them prefixes of its own.
  tagDirectives_.try_emplace("!", "!");
  tagDirectives_.try_emplace("!!", standardTagPrefix);
  return true;
}

bool ParserCore::tagPrefix(std::string_view handle, std::string_view suffix, const Mark& tagMark,
                           std::string_view& prefix) {
  const auto directive = tagDirectives_.find(handle);
  if (directive == tagDirectives_.end() || (directive->second.empty() && suffix.empty()))
    return fail("found undefined tag handle", tagMark);
  prefix = directive->second;
  return true;
}

}  // namespace yaml
