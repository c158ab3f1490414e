// The one simulated machine: tape, head, state and counters, and its reset.
#pragma once

#include <cstdint>
#include <string>

#include "core/tape_length.h"

namespace turing {

inline constexpr std::int32_t kHeadStart = 50000;

// Module-level machine data; it lives from program start to program end.
extern std::string Tape;  // 8-bit cells; cell i (1-based) is Tape[i - 1]
extern std::int32_t HeadPos;
extern std::uint8_t State;
extern std::int64_t StepCount;  // counted in 64 bits: a long run passes 2^31 in seconds
extern std::int32_t StepsPerTick;

// Back to the start: state 0, no steps, head on cell 50,000, every cell "0". Leaves
// StepsPerTick alone.
void ResetMachine();

// The character of tape cell pos (1-based); pos must be within 1 to kTapeLength.
inline char TapeCell(std::int32_t pos) { return Tape[static_cast<std::size_t>(pos - 1)]; }

}  // namespace turing
