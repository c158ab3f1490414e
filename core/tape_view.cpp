// The tape window text and the count of ones.
#include "core/tape_view.h"

#include <algorithm>

#include "core/machine_state.h"

namespace turing {
namespace {

// Returns the position after the last character written, so calls chain. With the head on cell 1
// the left part asks for -35 to 0 and yields 36 blanks.
char* AppendCells(char* out, std::int32_t from, std::int32_t to) {
  for (std::int32_t pos = from; pos <= to; ++pos) {
    *out++ = (pos >= 1 && pos <= kTapeLength) ? TapeCell(pos) : ' ';
  }
  return out;
}

char* AppendText(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

}  // namespace

TapeWindowText TapeWindow() {
  // The pieces fill all 36 + 3 + 1 + 3 + 50 = 93 characters, leaving no closing NUL.
  TapeWindowText line{};
  char* out = line.data();
  out = AppendCells(out, HeadPos - kTapeWindowLeft, HeadPos - 1);
  out = AppendText(out, " [ ");
  out = AppendCells(out, HeadPos, HeadPos);
  out = AppendText(out, " ] ");
  AppendCells(out, HeadPos + 1, HeadPos + kTapeWindowRight);
  return line;
}

std::int32_t CountOnes() {
  return static_cast<std::int32_t>(std::count(Tape.begin(), Tape.end(), '1'));
}

}  // namespace turing
