// The block machine: the tape seen as blocks of k cells (2 to 16), with the head on the near
// edge of a front block and the block behind it carried in the machine's state. The window of
// the two blocks is one remembered transition, so a walk back and forth across the edge
// between them is one macro step; a transition that keeps the macro state repeats over the
// following equal front blocks and crosses them in one chain step.
#pragma once

#include <cstdint>

#include "core/engine/block_memo.h"
#include "core/engine/compiled_rules.h"
#include "core/exact_step.h"

namespace turing::engine {

inline constexpr int kMinBlockSize = 2;
inline constexpr int kMaxBlockSize = 16;
// A window that has not left after this many steps is left to the compiled loop.
inline constexpr unsigned kWindowStepBound = 4096;

// Work done, in the units the engine's chooser compares: transitions looked up, steps simulated
// to fill the memo, and blocks crossed by chain steps.
struct BlockWork {
  std::uint64_t lookups = 0;
  std::uint64_t simulated_steps = 0;
  std::uint64_t crossed = 0;
};

class BlockWindowMachine {
 public:
  explicit BlockWindowMachine(BlockMemo& memo) : memo_(memo) {}

  // Use these rules and this block size from now on. Other rules start a new generation of the
  // memo; another size keeps it, as the size is part of each key.
  void Prepare(const CompiledRules& rules, int block_size);

  // Runs macro steps while they are usable and fit in the budget; stops where one is not, or
  // where the window would come within a cell of an end of the tape. The machine is left at a
  // step boundary with the carried block back on the tape; the steps made are counted and
  // taken from the budget.
  // True if it made at least one macro step.
  bool Run(char* tape, MachineRegisters& m, std::uint32_t& budget);

  BlockWork work;

 private:
  template <int K>
  bool RunSized(char* tape, MachineRegisters& m, std::uint32_t& budget);
  template <int K>
  const WindowTransition& Transition(unsigned state, bool right, std::uint32_t back,
                                     std::uint32_t front);

  BlockMemo& memo_;
  CompiledRules rules_{};
  bool prepared_ = false;
  int k_ = 0;
};

}  // namespace turing::engine
