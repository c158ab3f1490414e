// The one-line tape window around the head and the count of "1" cells, as the display shows them.
#pragma once

#include <array>
#include <cstdint>

namespace turing {

inline constexpr int kTapeWindowLeft = 36;   // cells shown left of the head
inline constexpr int kTapeWindowRight = 50;  // cells shown right of the head
inline constexpr int kTapeWindowLength = kTapeWindowLeft + 3 + 1 + 3 + kTapeWindowRight;

using TapeWindowText = std::array<char, kTapeWindowLength>;

// 36 cells, " [ ", the cell under the head, " ] ", 50 cells; a cell beyond an end of the tape
// shows as a blank, so the line always has its full length.
TapeWindowText TapeWindow();

// The number of cells holding the character "1"; any other character does not count.
std::int32_t CountOnes();

}  // namespace turing
