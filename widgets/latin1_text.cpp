// Conversions between Qt text and 8-bit Latin-1 bytes.
#include "widgets/latin1_text.h"

#include <QList>

namespace widgets {

std::string ToLatin1(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  // By code point, so a character beyond the basic plane becomes one "?", not two.
  for (const char32_t c : text.toUcs4()) {
    bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  }
  return bytes;
}

QString Latin1Reading(const QString& text) { return FromLatin1(ToLatin1(text)); }

}  // namespace widgets
