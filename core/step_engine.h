// The step engine: one batch of up to StepsPerTick steps over the module-level machine.
#pragma once

#include "cell_reader.h"

namespace turing {

// Runs at most StepsPerTick steps with the rules read from `rules`; true if the batch ended
// because the machine entered state 0. A failing step (a non-digit tape symbol or next-state
// character, or a move off an end of the tape) throws TuringError and changes nothing; the
// steps before it stand.
bool RunSteps(const CellReader& rules);

}  // namespace turing
