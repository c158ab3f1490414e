// Steps per second of the step engine's paths side by side, on three machines: a bare loop as
// tight as it goes, today's plain engine, the compiled loop alone, with runs, and the full
// engine; and the cost of a one-step batch.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "cell_table.h"
#include "exact_step.h"
#include "machine_state.h"
#include "machines.h"
#include "rule_table.h"
#include "run_to_halt.h"
#include "step_engine.h"

namespace {

const bench::Machine* const kMachines[] = {&bench::kDefault, &bench::kChampion, &bench::kCounter};

// The bare loop: a packed table indexed by state * 2 + symbol, a pointer for the head, no
// checks but the halt.
struct Packed {
  char write;
  std::int8_t move;
  std::uint8_t next2;  // next state * 2
};

void BM_BareLoop(benchmark::State& state) {
  const bench::Machine& machine = *kMachines[state.range(0)];
  std::array<Packed, 12> table{};
  for (int q = 0; q < 6; ++q) {
    for (int s = 0; s < 2; ++s) {
      const std::string_view r =
          machine.rules[static_cast<std::size_t>(q)][static_cast<std::size_t>(s)];
      table[static_cast<std::size_t>(q) * 2 + static_cast<std::size_t>(s)] = {
          r[0],
          static_cast<std::int8_t>(r[4] == 'L'   ? -1
                                   : r[4] == 'R' ? 1
                                                 : 0),
          static_cast<std::uint8_t>((r[2] - '0') * 2)};
    }
  }
  std::vector<char> tape;
  std::int64_t steps = 0;
  for (auto _ : state) {
    tape.assign(100000, '0');
    char* p = tape.data() + 49999;
    unsigned q2 = 0;
    std::int32_t n = 0;
    const std::int32_t limit = machine.steps;
    do {
      const Packed r = table[q2 + static_cast<unsigned>(*p - '0')];
      *p = r.write;
      p += r.move;
      q2 = r.next2;
      ++n;
    } while (q2 != 0 && n < limit);
    benchmark::DoNotOptimize(p);
    steps += n;
  }
  if (steps != std::int64_t{machine.steps} * state.iterations()) state.SkipWithError("wrong count");
  state.SetItemsProcessed(steps);
  state.SetLabel(machine.name);
}

// One run of the machine from a reset through the given engine, in one batch.
template <typename Engine>
void RunMachine(benchmark::State& state, Engine engine) {
  const bench::Machine& machine = *kMachines[state.range(0)];
  turing::CellTable rules;
  bench::Load(machine, rules);
  std::int64_t steps = 0;
  for (auto _ : state) {
    turing::ResetMachine();
    const turing::RunResult r = engine(rules, machine.steps);
    benchmark::DoNotOptimize(r);
    steps += turing::StepCount;
  }
  if (steps != std::int64_t{machine.steps} * state.iterations()) state.SkipWithError("wrong count");
  state.SetItemsProcessed(steps);
  state.SetLabel(machine.name);
}

turing::RunResult WithOptions(const turing::EngineOptions& o, const turing::CellReader& rules,
                              std::int32_t steps) {
  const turing::EngineOptions saved = turing::GetEngineOptions();
  turing::SetEngineOptions(o);
  const turing::RunResult r = turing::RunStepsUpTo(rules, steps);
  turing::SetEngineOptions(saved);
  return r;
}

void BM_PlainEngine(benchmark::State& state) { RunMachine(state, turing::RunStepsPlain); }

void BM_CompiledLoop(benchmark::State& state) {
  RunMachine(state, [](const turing::CellReader& rules, std::int32_t steps) {
    return WithOptions({false, -1}, rules, steps);
  });
}

void BM_CompiledWithRuns(benchmark::State& state) {
  RunMachine(state, [](const turing::CellReader& rules, std::int32_t steps) {
    return WithOptions({true, -1}, rules, steps);
  });
}

void BM_Blocks(benchmark::State& state) {
  const int k = static_cast<int>(state.range(1));
  RunMachine(state, [k](const turing::CellReader& rules, std::int32_t steps) {
    return WithOptions({true, k}, rules, steps);
  });
}

void BM_FullEngine(benchmark::State& state) { RunMachine(state, turing::RunStepsUpTo); }

BENCHMARK(BM_BareLoop)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEngine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompiledLoop)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompiledWithRuns)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blocks)
    ->ArgsProduct({{0, 1, 2}, {2, 3, 4, 5, 6, 7, 8}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullEngine)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A one-step batch through the full engine: compiling the cells dominates.
void BM_OneStepBatch(benchmark::State& state) {
  turing::CellTable rules;
  turing::FillDefaultProgram(rules);
  turing::ResetMachine();
  turing::StepsPerTick = 1;
  for (auto _ : state) {
    if (turing::RunSteps(rules)) turing::ResetMachine();
  }
}
BENCHMARK(BM_OneStepBatch);

void BM_RunStepsCellTable(benchmark::State& state) {
  turing::CellTable rules;
  turing::FillDefaultProgram(rules);
  bench::RunToHalt(state, rules);
}
BENCHMARK(BM_RunStepsCellTable)->Unit(benchmark::kMillisecond);

}  // namespace
