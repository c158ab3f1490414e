// The loop over the compiled table: plain steps, and runs of equal symbols crossed at once.
#pragma once

#include <cstdint>

#include "core/engine/compiled_rules.h"
#include "core/exact_step.h"

namespace turing::engine {

enum class LoopStop : std::uint8_t {
  kBudget,  // the budget is spent
  kHalt,    // the last step entered state 0
  kExact,   // the next step needs the exact step: a symbol other than "0" and "1" under the
            // head, or a rule compiled to kFail
};

// Runs at most `budget` steps and takes the steps made from it. The caller guarantees that
// `budget` steps cannot reach either end of the tape, so no step here looks at the ends.
// With cross_runs, a kRun rule crosses its whole run in one move.
LoopStop RunCompiled(const CompiledRules& rules, bool cross_runs, char* tape, MachineRegisters& m,
                     std::uint32_t& budget);

}  // namespace turing::engine
