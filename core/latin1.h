// Cell texts and tape cells are 8-bit Latin-1 characters; messages are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace turing {

// Each byte read as its Latin-1 character, encoded as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

// The same for a text shown in a message: a control character (NUL, tab, line break, DEL and
// the like), which would be invisible or cut the message short, appears as "\x" and its two
// hex digits.
std::string Latin1ToVisibleUtf8(std::string_view latin1);

}  // namespace turing
