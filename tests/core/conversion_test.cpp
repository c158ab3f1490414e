// The text-to-integer conversion in both forms and its German error message.
#include "core/conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "core/turing_error.h"

namespace turing {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct LenientCase {
  const char* text;
  std::int32_t value;
  bool ok;
};

// Names the case by its text in test listings.
void PrintTo(const LenientCase& c, std::ostream* out) { *out << "'" << c.text << "'"; }

class LenientConversion : public testing::TestWithParam<LenientCase> {};

TEST_P(LenientConversion, DeliversValueAndVerdict) {
  const LenientCase& c = GetParam();
  const ConversionResult result = LenientStrToInt(c.text);
  EXPECT_EQ(result.value, c.value) << "text '" << c.text << "'";
  EXPECT_EQ(result.ok, c.ok) << "text '" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LenientConversion,
    testing::Values(
        // digits alone, leading zeros, signs
        LenientCase{"25", 25, true}, LenientCase{"0", 0, true},
        LenientCase{"000000000000007", 7, true}, LenientCase{"-12", -12, true},
        LenientCase{"+12", 12, true},
        // only the space counts as a leading blank; a trailing blank fails
        LenientCase{"   42", 42, true}, LenientCase{"\t42", 0, false},
        LenientCase{"42 ", 42, false}, LenientCase{" - 4", 0, false},
        // empty, no digit, a sign alone, a leading letter
        LenientCase{"", 0, false}, LenientCase{"   ", 0, false}, LenientCase{"-", 0, false},
        LenientCase{"+", 0, false}, LenientCase{"abc", 0, false}, LenientCase{"--1", 0, false},
        // digits followed by a letter: the magnitude read so far, without the sign
        LenientCase{"12a", 12, false}, LenientCase{"-12a", 12, false}, LenientCase{"1.5", 1, false},
        // hexadecimal prefixes, both letter cases, at least one digit
        LenientCase{"$10", 16, true}, LenientCase{"x1f", 31, true}, LenientCase{"X1F", 31, true},
        LenientCase{"0x1A", 26, true}, LenientCase{"0XfF", 255, true},
        LenientCase{"-$10", -16, true}, LenientCase{"  +$a", 10, true}, LenientCase{"$", 0, false},
        LenientCase{"0x", 0, false}, LenientCase{"$1g", 1, false}, LenientCase{"-$1g", 1, false},
        // hex: 32 bits taken as signed, leading zeros free, more than 32 bits fails
        LenientCase{"$FFFFFFFF", -1, true}, LenientCase{"$7FFFFFFF", kMax, true},
        LenientCase{"$80000000", kMin, true}, LenientCase{"-$FFFFFFFF", 1, true},
        LenientCase{"$0000000000FFFFFFFF", -1, true}, LenientCase{"$100000000", 0x10000000, false},
        // decimal 32-bit range, clamped when beyond it
        LenientCase{"2147483647", kMax, true}, LenientCase{"-2147483648", kMin, true},
        LenientCase{"2147483648", kMax, false}, LenientCase{"-2147483649", kMin, false},
        LenientCase{"99999999999999999999999", kMax, false},
        LenientCase{"-99999999999999999999999", kMin, false},
        LenientCase{"99999999999a", kMax, false}));

TEST(StrictConversion, ThrowsTheGermanMessageWithTheText) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"a", "'a' ist kein gültiger Integerwert"},
      {"", "'' ist kein gültiger Integerwert"},
      {" ", "' ' ist kein gültiger Integerwert"},
      {"\xE4", "'\xC3\xA4' ist kein gültiger Integerwert"},  // Latin-1 ä shown as UTF-8
      {"12x", "'12x' ist kein gültiger Integerwert"},
      // control characters would cut or garble the report: they show as hex escapes
      {std::string(1, '\0'), "'\\x00' ist kein gültiger Integerwert"},
      {"\t\n\x7F\x85", "'\\x09\\x0A\\x7F\\x85' ist kein gültiger Integerwert"},
  };
  for (const Case& c : cases) {
    try {
      static_cast<void>(StrToInt(c.text));
      ADD_FAILURE() << "no error for '" << c.text << "'";
    } catch (const TuringError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

TEST(StrictConversion, AgreesWithTheLenientFormOnSuccess) {
  for (const char* text : {"7", "0", "9", " 3", "-4", "$f", "2147483647"}) {
    EXPECT_EQ(StrToInt(text), LenientStrToInt(text).value) << text;
  }
}

}  // namespace
}  // namespace turing
