// The message of a syntax error: "yaml: ", the line by its class's rule, the problem text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yaml {

// Token problems are found while splitting text into tokens, structure problems
// in the tokens' arrangement, encoding problems while decoding the bytes.
enum class ProblemClass { Encoding, Token, Structure };

// Lines are counted from 0, as libyaml's marks count them.
std::string syntaxErrorMessage(ProblemClass problemClass, std::size_t problemLine,
                               std::size_t contextLine, std::string_view problem);

}  // namespace yaml
