// The start inscription on a freshly reset tape.
#include "core/start_inscription.h"

#include <gtest/gtest.h>

#include <string>

#include "core/machine_state.h"
#include "core/turing_error.h"

namespace turing {
namespace {

TEST(StartInscription, PlacesTextAroundTheHead) {
  struct Case {
    std::string text;
    std::int32_t from;  // first cell compared
    std::string cells;  // expected from there on
  };
  const Case cases[] = {
      {">0", kHeadStart - 2, "00000"},
      {"", kHeadStart - 2, "00000"},
      {"1>011", kHeadStart - 2, "010110"},
      {"11", kHeadStart - 1, "0110"},      // no marker: the first character under the head
      {"1>", kHeadStart - 2, "0100"},      // nothing after the marker
      {"a>b>c", kHeadStart - 1, "ab>c0"},  // only the first ">" marks the head
      {">\xE4x", kHeadStart, "\xE4x0"},
  };
  for (const Case& c : cases) {
    ResetMachine();
    WriteStartInscription(c.text);
    EXPECT_EQ(Tape.substr(static_cast<std::size_t>(c.from - 1), c.cells.size()), c.cells)
        << "text '" << c.text << "'";
    EXPECT_EQ(HeadPos, kHeadStart);
    EXPECT_EQ(Tape.size(), static_cast<std::size_t>(kTapeLength));
  }
}

TEST(StartInscription, FillsTheTapeToBothEndsExactly) {
  ResetMachine();
  const std::string text =
      std::string(kHeadStart - 1, '1') + ">" + std::string(kTapeLength - kHeadStart + 1, '1');
  WriteStartInscription(text);
  EXPECT_EQ(Tape, std::string(kTapeLength, '1'));
}

TEST(StartInscription, RefusesWholeWhatDoesNotFit) {
  const std::string too_long[] = {
      std::string(kHeadStart, '1') + ">",                    // one too many on the left
      ">" + std::string(kTapeLength - kHeadStart + 2, '1'),  // one too many on the right
      std::string(kTapeLength - kHeadStart + 2, '1'),        // no marker
  };
  for (const std::string& text : too_long) {
    ResetMachine();
    EXPECT_THROW(WriteStartInscription(text), TuringError);
    EXPECT_EQ(Tape, std::string(kTapeLength, '0'));
  }
}

}  // namespace
}  // namespace turing
