// Latin-1 bytes to UTF-8 text.
#include "core/latin1.h"

namespace turing {

// Turns Latin-1 bytes into UTF-8, with the visible variant escaping control bytes and passing the
// others here one by one; from 0x80 on, the top two bits go into the first byte and the low six
// into the second, so 0xE4 becomes 0xC3 0xA4.
std::string Latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  utf8.reserve(latin1.size() * 2);
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8.push_back(c);
    } else {
      utf8.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return utf8;
}

std::string Latin1ToVisibleUtf8(std::string_view latin1) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string visible;
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    // 0x7F to 0x9F are controls as well; 0xA0 and above are kept as characters.
    if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
      visible += "\\x";
      visible.push_back(kHex[byte >> 4]);
      visible.push_back(kHex[byte & 0xF]);
    } else {
      visible += Latin1ToUtf8(std::string_view(&c, 1));
    }
  }
  return visible;
}

}  // namespace turing
