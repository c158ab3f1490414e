// One machine step with every check, exactly as the rules read: the reference that the fast
// paths fall back to at the tape's ends and at failing steps, and the plain engine built on it.
#pragma once

#include <cstdint>

#include "core/cell_reader.h"

namespace turing {

// Head, state and count of the machine while a batch runs, held apart from the module-level
// data so that the loops keep them in registers.
struct MachineRegisters {
  std::int32_t head;  // 1-based cell under the head
  std::uint8_t state;
  std::uint64_t count;  // StepCount's bits, so that adding to it is always defined
};

// What a batch did: whether it ended at a halt, and how many steps it made.
struct RunResult {
  bool halted = false;
  std::int32_t steps = 0;
};

// The module-level head, state and count, loaded into registers for a batch and written back
// however the batch ends, an error included.
class LoadedRegisters {
 public:
  LoadedRegisters();
  ~LoadedRegisters();
  LoadedRegisters(const LoadedRegisters&) = delete;
  LoadedRegisters& operator=(const LoadedRegisters&) = delete;

  MachineRegisters m;
};

// One step on `tape` (cell i at tape[i - 1]): true if it entered state 0. A failing step (a
// tape symbol or next-state character that is no digit, a move off an end of the tape)
// throws TuringError before it changes anything.
[[nodiscard]] bool ExactStep(const CellReader& rules, char* tape, MachineRegisters& m);

// The plain engine: at most max_steps exact steps over the module-level machine, each reading
// its rule cell afresh. The registers are written back however the batch ends.
[[nodiscard]] RunResult RunStepsPlain(const CellReader& rules, std::int32_t max_steps);

}  // namespace turing
