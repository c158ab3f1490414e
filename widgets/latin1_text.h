// Cell and tape texts are 8-bit Latin-1; these convert between them and Qt's UTF-16 text.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace widgets {

// One byte per character; a character outside Latin-1 becomes "?".
std::string ToLatin1(const QString& text);

// The text as it reads once stored in 8 bits.
QString Latin1Reading(const QString& text);

inline QString FromLatin1(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace widgets
