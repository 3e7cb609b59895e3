// Quoting a text for messages: double quotes with backslash escapes.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

// `text` between double quotes. A double quote and a backslash get a backslash;
// \a \b \f \n \r \t \v stand for their controls; other controls and each byte
// that is not part of valid UTF-8 become \xNN; other characters that do not
// print become \uNNNN or \UNNNNNNNN. Printable UTF-8 stays as it is.
std::string quote(std::string_view text);

}  // namespace tolvane
