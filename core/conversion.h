// Text-to-integer conversion: one scanner, used strictly (failure throws) and leniently
// (failure still delivers a value), with the German conversion error.
#pragma once

#include <cstdint>
#include <string_view>

namespace turing {

struct ConversionResult {
  std::int32_t value = 0;
  bool ok = false;
};

// Scans the whole text: leading blanks, an optional sign, a decimal or a "$"/"x"/"0x" hex
// number. On failure the value is the magnitude of the digits read so far (0 if none); a
// decimal magnitude beyond the 32-bit range is clamped to the nearest 32-bit bound.
[[nodiscard]] ConversionResult LenientStrToInt(std::string_view text);

// Throws TuringError "'<text>' ist kein gültiger Integerwert"; control characters in the text
// show as "\x00" and the like.
[[noreturn]] void ThrowConversionError(std::string_view text);

// The strict form: the value of the text, or the conversion error.
[[nodiscard]] std::int32_t StrToIntSlow(std::string_view text);

// Rule cells and tape cells are converted one character at a time on every step, so a lone
// digit is answered here without the general scanner; everything else takes the full path.
[[nodiscard]] inline std::int32_t StrToInt(std::string_view text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
    return text[0] - '0';
  }
  return StrToIntSlow(text);
}

}  // namespace turing
