// Runs the default program from a reset to its halt through RunSteps, as one benchmark
// iteration, over whichever rule store it is given.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/cell_reader.h"
#include "core/machine_state.h"
#include "core/step_engine.h"
#include "tests/support/known_machines.h"

namespace bench {

inline const std::int64_t kHaltSteps = known::kDefault.steps;

inline void RunToHalt(benchmark::State& state, const turing::CellReader& rules) {
  std::int64_t steps = 0;
  for (auto _ : state) {
    turing::ResetMachine();
    turing::StepsPerTick = 2147483647;
    const bool halted = turing::RunSteps(rules);
    benchmark::DoNotOptimize(halted);
    steps += turing::StepCount;
  }
  if (steps != kHaltSteps * state.iterations()) state.SkipWithError("wrong step count");
  state.SetItemsProcessed(steps);
}

}  // namespace bench
