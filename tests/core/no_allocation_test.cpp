// A step allocates nothing, on every path: whole runs in batches that take the compiled loop
// only, the block machine with the chooser, and each fixed block size, counted through the
// global allocation functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "core/cell_table.h"
#include "core/machine_state.h"
#include "core/rule_table.h"
#include "core/step_engine.h"
#include "tests/support/known_machines.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }

namespace turing {
namespace {

TEST(NoAllocation, RunningTheDefaultProgramAllocatesNothing) {
  CellTable rules;
  FillDefaultProgram(rules);
  ResetMachine();
  StepsPerTick = 1000;
  const long before = allocations.load();
  bool halted = false;
  while (!halted) halted = RunSteps(rules);
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(StepCount, known::kDefault.steps);
}

// Batches long enough for the block machine: the chooser's trials and the chosen size, and the
// fixed sizes, on machines that take chain steps and deferred runs.
TEST(NoAllocation, LongBatchesOnTheBlockMachineAllocateNothing) {
  struct Case {
    const known::Machine* machine;
    EngineOptions options;
    std::int32_t batch;
  };
  const Case cases[] = {
      {&known::kDefault, {true, 0}, 65536},     {&known::kChampion, {true, 0}, 1 << 22},
      {&known::kCounter, {true, 0}, 1 << 20},   {&known::kChampion, {true, 8}, 1 << 20},
      {&known::kDefault, {false, 13}, 1 << 16}, {&known::kCounter, {true, 16}, 1 << 20},
  };
  for (const Case& c : cases) {
    CellTable rules;
    known::Load(*c.machine, rules);
    ResetMachine();
    StepEngine engine;  // made before counting: the engine's own memory is allocated once
    engine.SetOptions(c.options);
    const long before = allocations.load();
    std::int64_t left = std::min(c.machine->steps, 1 << 23);
    while (left > 0) {
      const RunResult r =
          engine.Run(rules, static_cast<std::int32_t>(std::min<std::int64_t>(left, c.batch)));
      left -= r.steps;
      if (r.halted) break;
    }
    EXPECT_EQ(allocations.load() - before, 0) << c.machine->name << " k=" << c.options.block_size;
    EXPECT_GT(engine.Stats().block_steps, 0U) << c.machine->name;
  }
}

}  // namespace
}  // namespace turing
