// The tape window text and the count of ones.
#include "core/tape_view.h"

#include <gtest/gtest.h>

#include <string>

#include "core/machine_state.h"

namespace turing {
namespace {

// Checks the tape window text and the count of ones by setting the global tape and head directly.
// The window shows 36 cells, the bracketed head cell and 50 more, and each test resets the machine
// first because that state is shared.
std::string Line() {
  const TapeWindowText line = TapeWindow();
  return std::string(line.begin(), line.end());
}

TEST(TapeView, AfterResetShowsZerosAroundTheMarkedHead) {
  ResetMachine();
  EXPECT_EQ(Line(), std::string(36, '0') + " [ 0 ] " + std::string(50, '0'));
  EXPECT_EQ(CountOnes(), 0);
}

TEST(TapeView, ShowsAnyCharacterAndCountsOnlyOnes) {
  ResetMachine();
  Tape[kHeadStart - 2] = '1';      // left of the head
  Tape[kHeadStart - 1] = 'a';      // under the head
  Tape[kHeadStart + 49] = '\xE4';  // last cell shown on the right
  Tape[0] = '1';
  Tape[kTapeLength - 1] = '1';
  const std::string line = Line();
  // Index 35 is the last of the 36 left cells, directly before the bracketed head.
  EXPECT_EQ(line.substr(35, 8), "1 [ a ] ");
  EXPECT_EQ(line.back(), '\xE4');
  // Two of the three ones lie at the tape's ends, outside the window, so the count must cover the
  // whole tape.
  EXPECT_EQ(CountOnes(), 3);
}

TEST(TapeView, CellsBeyondTheEndsShowAsBlanks) {
  struct Case {
    std::int32_t head;
    std::string expected;
  };
  // Head 36 has only 35 cells to its left, hence one leading blank.
  const Case cases[] = {
      {1, std::string(36, ' ') + " [ 0 ] " + std::string(50, '0')},
      {36, std::string(1, ' ') + std::string(35, '0') + " [ 0 ] " + std::string(50, '0')},
      {37, std::string(36, '0') + " [ 0 ] " + std::string(50, '0')},
      {kTapeLength - 50, std::string(36, '0') + " [ 0 ] " + std::string(50, '0')},
      {kTapeLength - 49, std::string(36, '0') + " [ 0 ] " + std::string(49, '0') + " "},
      {kTapeLength, std::string(36, '0') + " [ 0 ] " + std::string(50, ' ')},
  };
  for (const Case& c : cases) {
    ResetMachine();
    HeadPos = c.head;
    EXPECT_EQ(Line(), c.expected) << "head " << c.head;
  }
  ResetMachine();
}

}  // namespace
}  // namespace turing
