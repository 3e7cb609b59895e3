// Escaping of text-element content: XML markup, white space and invalid characters.
#pragma once

#include <cstddef>
#include <string_view>

#include "svg/sink.h"

namespace svg {

// Writes `text` escaped to `sink` (as text-element content). The text is
// decoded as UTF-8; a byte at which no valid sequence begins (truncated
// sequence, stray continuation byte, overlong form, surrogate, beyond U+10FFFF)
// stands for one U+FFFD. The markup characters " ' & < > become &#34; &#39;
// &amp; &lt; &gt;, tab, line feed and carriage return become &#x9; &#xA; &#xD;,
// the other C0 controls, U+FFFE, U+FFFF and every invalid byte become U+FFFD
// (EF BF BD); everything else is copied unchanged.
//
// Writing goes in runs: each non-empty stretch of unchanged characters is one
// write, each replacement another; no empty piece is written, so an empty text
// writes nothing. Stops at the first failed write and returns false then.
bool escapeContent(ByteSink& sink, std::string_view text);
// The same for a text whose first `plain` bytes, as plainLength found, need no second look.
bool escapeContent(ByteSink& sink, std::string_view text, std::size_t plain);

// How many bytes from the start of `text` escapeContent copies unchanged as
// they stand: ASCII that is neither markup nor a control character.
std::size_t plainLength(std::string_view text);

}  // namespace svg
