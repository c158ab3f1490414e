// Runs of equal symbols and of repeated patterns on the tape: how far one reaches, scanned a
// word at a time, and filling them.
#pragma once

#include <cstdint>

namespace turing::engine {

// The byte 1 in each of a word's 8 bytes: a cell's value spread over a word of cells.
inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// The number of consecutive cells holding `symbol`, starting at p and going in direction dir
// (+1 right, -1 left), at most limit. Reads only the limit cells from p on in that direction.
std::uint32_t RunLength(const char* p, int dir, char symbol, std::uint32_t limit);

// Writes `symbol` into the `length` cells from p on in direction dir.
void FillRun(char* p, int dir, char symbol, std::uint32_t length);

// The number of consecutive cells from p on in direction dir, at most limit, each equal to the
// cell `period` cells behind it (p[-dir * period] for the first): how far a pattern of that
// period reaches. Reads the limit cells and the period cells behind them.
std::uint32_t PeriodicLength(const char* p, int dir, std::uint32_t period, std::uint32_t limit);

// Writes `count` copies of a pattern of `period` cells (at most 32) contiguously from p on to
// the right; `repeated` holds the pattern over and over, at least kRepeatedPattern cells.
inline constexpr std::uint32_t kRepeatedPattern = 32;
void FillPeriodic(char* p, const char* repeated, std::uint32_t period, std::uint32_t count);

}  // namespace turing::engine
