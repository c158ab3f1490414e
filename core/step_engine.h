// The step engine: one batch of up to StepsPerTick steps over the module-level machine, with
// the rule cells compiled once per call and the fast paths (runs, blocks) exact to the step.
#pragma once

#include <cstdint>

#include "cell_reader.h"
#include "exact_step.h"

namespace turing {

// Runs at most StepsPerTick steps with the rules read from `rules`; true if the batch ended
// because the machine entered state 0. A failing step (a non-digit tape symbol or next-state
// character, or a move off an end of the tape) throws TuringError and changes nothing; the
// steps before it stand.
bool RunSteps(const CellReader& rules);

// The same for at most max_steps steps, so that a caller can run one long batch in parts: the
// result tells whether the part ended at a halt and how many steps it made.
RunResult RunStepsUpTo(const CellReader& rules, std::int32_t max_steps);

// Which fast paths the engine may take; the results are the same whichever it takes.
struct EngineOptions {
  bool cross_runs = true;
  // 0: the engine chooses the block size and whether blocks pay; -1: no blocks; 2 to 8: always
  // blocks of that size.
  int block_size = 0;
};

// For the tests and the benchmark, which compare the paths.
void SetEngineOptions(const EngineOptions& options);
EngineOptions GetEngineOptions();

}  // namespace turing
