// Runs of equal symbols on the tape: how far one reaches, scanned a word at a time.
#pragma once

#include <cstdint>

namespace turing {

// The number of consecutive cells holding `symbol`, starting at p and going in direction dir
// (+1 right, -1 left), at most limit. Reads only the limit cells from p on in that direction.
std::uint32_t RunLength(const char* p, int dir, char symbol, std::uint32_t limit);

// Writes `symbol` into the `length` cells from p on in direction dir.
void FillRun(char* p, int dir, char symbol, std::uint32_t length);

}  // namespace turing
