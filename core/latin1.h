// Cell texts and tape cells are 8-bit Latin-1 characters; messages are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace turing {

// Each byte read as its Latin-1 character, encoded as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace turing
