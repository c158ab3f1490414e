// Steps per second: RunSteps over the cell table against a bare array-table reference loop.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "cell_table.h"
#include "machine_state.h"
#include "rule_table.h"
#include "run_to_halt.h"

namespace {

void BM_RunStepsCellTable(benchmark::State& state) {
  turing::CellTable rules;
  turing::FillDefaultProgram(rules);
  bench::RunToHalt(state, rules);
}
BENCHMARK(BM_RunStepsCellTable)->Unit(benchmark::kMillisecond);

// The fastest plain simulation: rules precompiled into an array indexed by state and symbol.
struct CompiledRule {
  char write;
  std::uint8_t next;
  std::int8_t move;
};

void BM_ReferenceArrayLoop(benchmark::State& state) {
  std::array<std::array<CompiledRule, 2>, 6> table{};
  const char* const program[6][2] = {{"0,1,S", "1,0,S"}, {"1,2,R", "1,3,L"}, {"0,1,L", "0,4,L"},
                                     {"1,1,L", "1,0,L"}, {"1,2,L", "1,5,R"}, {"0,4,R", "0,2,R"}};
  for (int q = 0; q < 6; ++q) {
    for (int s = 0; s < 2; ++s) {
      const char* r = program[q][s];
      table[q][s] = {r[0], static_cast<std::uint8_t>(r[2] - '0'),
                     static_cast<std::int8_t>(r[4] == 'L'   ? -1
                                              : r[4] == 'R' ? 1
                                                            : 0)};
    }
  }
  std::vector<char> tape;
  std::int64_t steps = 0;
  for (auto _ : state) {
    tape.assign(100000, '0');
    std::int32_t head = 50000 - 1;
    std::uint8_t q = 0;
    std::int64_t count = 0;
    do {
      const CompiledRule& r = table[q][static_cast<unsigned>(tape[head] - '0')];
      tape[head] = r.write;
      q = r.next;
      head += r.move;
      ++count;
    } while (q != 0);
    benchmark::DoNotOptimize(tape.data());
    steps += count;
  }
  if (steps != bench::kHaltSteps * state.iterations()) state.SkipWithError("wrong step count");
  state.SetItemsProcessed(steps);
}
BENCHMARK(BM_ReferenceArrayLoop)->Unit(benchmark::kMillisecond);

}  // namespace
