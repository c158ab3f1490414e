// The block machine: the tape seen as blocks of k cells, each block transition (state, entry
// cell, block contents) simulated once and remembered, runs of equal blocks crossed at once.
#pragma once

#include <cstdint>

#include "compiled_rules.h"
#include "exact_step.h"

namespace turing {

inline constexpr int kMaxBlockSize = 8;

// What a block transition does to a block of k cells: its new contents, the state and the side
// on which the head leaves the block, and the steps it takes.
struct BlockTransition {
  std::uint32_t generation = 0;  // 0: never computed
  std::uint16_t steps = 0;
  std::uint8_t bits = 0;  // bit i: cell i of the block from the left, 1 for "1"
  std::uint8_t state = 0;
  std::int8_t dir = 0;  // -1 or +1
  bool usable = false;  // false: the block halts, fails, writes another symbol or never leaves
};

// The remembered transitions: one slot per state 0 to 5, entry cell 0 to 7 and contents, so
// 6 * 8 * 256 = 12,288 slots of 12 bytes (147 KiB of static storage), whatever k is. A new
// generation drops them all at once: after a rule change or a change of k.
class BlockMachine {
 public:
  // Use these rules and this block size (2 to 8) from now on; forgets every transition when
  // either differs from the last call's.
  void Prepare(const CompiledRules& rules, int block_size);

  // Runs whole block transitions while they are usable and fit in the budget; stops as soon
  // as one does not, or the head reaches the blocks near the ends of the tape. Counts the
  // steps made and takes them from the budget; the caller's exact loop goes on from there.
  void Run(char* tape, MachineRegisters& m, std::uint32_t& budget);

  // Work done, for the engine's choice of whether blocks pay: transitions looked up, blocks
  // crossed in runs, and the steps simulated to fill the slots.
  std::uint64_t lookups = 0;
  std::uint64_t crossed = 0;
  std::uint64_t simulated_steps = 0;

 private:
  const BlockTransition& Transition(unsigned state, unsigned entry, unsigned bits);

  CompiledRules rules_{};
  int k_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace turing
