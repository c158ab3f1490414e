// The text-to-integer scanner and its conversion error.
#include "core/conversion.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/latin1.h"
#include "core/turing_error.h"

namespace turing {
namespace {

constexpr std::uint64_t kDecimalLimit = 2147483648ULL;  // magnitude of the most negative value
constexpr std::uint64_t kHexLimit = 0xFFFFFFFFULL;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int DecimalDigit(char c) { return (c >= '0' && c <= '9') ? c - '0' : -1; }

std::int32_t ClampDecimal(std::uint64_t magnitude, bool negative) {
  if (negative) {
    return magnitude >= kDecimalLimit ? std::numeric_limits<std::int32_t>::min()
                                      : -static_cast<std::int32_t>(magnitude);
  }
  return magnitude >= kDecimalLimit ? std::numeric_limits<std::int32_t>::max()
                                    : static_cast<std::int32_t>(magnitude);
}

}  // namespace

ConversionResult LenientStrToInt(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;

  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
    negative = text[pos] == '-';
    ++pos;
  }

  bool hex = false;
  if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
    hex = true;
    ++pos;
  } else if (pos + 1 < text.size() && text[pos] == '0' &&
             (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    hex = true;
    pos += 2;
  }

  // The magnitude saturates just past its limit, so a long run of digits cannot overflow it.
  const std::uint64_t limit = hex ? kHexLimit : kDecimalLimit;
  const std::uint64_t base = hex ? 16 : 10;
  std::uint64_t magnitude = 0;
  bool any_digit = false;
  bool failed = false;
  for (; pos < text.size(); ++pos) {
    const int digit = hex ? HexDigit(text[pos]) : DecimalDigit(text[pos]);
    if (digit < 0) {
      failed = true;
      break;
    }
    any_digit = true;
    if (hex && magnitude * base + static_cast<std::uint64_t>(digit) > limit) {
      // A hex number that no longer fits in 32 bits fails at the digit that overflows it.
      failed = true;
      break;
    }
    magnitude = std::min(magnitude * base + static_cast<std::uint64_t>(digit), limit + 1);
  }

  // Only a complete number takes its sign; a failed scan delivers the digits read without it.
  const bool complete = !failed && any_digit;
  const bool apply_sign = complete && negative;
  ConversionResult result;
  if (hex) {
    const auto bits = static_cast<std::uint32_t>(magnitude);
    result.ok = complete;
    result.value = static_cast<std::int32_t>(apply_sign ? 0U - bits : bits);
    return result;
  }
  result.ok = complete && magnitude <= (negative ? kDecimalLimit : kDecimalLimit - 1);
  result.value = ClampDecimal(magnitude, apply_sign);
  return result;
}

void ThrowConversionError(std::string_view text) {
  throw TuringError("'" + Latin1ToVisibleUtf8(text) + "' ist kein gültiger Integerwert");
}

std::int32_t StrToIntSlow(std::string_view text) {
  const ConversionResult result = LenientStrToInt(text);
  if (!result.ok) ThrowConversionError(text);
  return result.value;
}

}  // namespace turing
