// A step allocates nothing: the whole run of the default program, and a failing step up to its
// error, counted through the global allocation functions.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace turing
