// Steps per second of the step engine's paths side by side, on three machines: a bare loop as
// tight as it goes, the plain engine, the compiled loop alone, with runs, and the full
// engine; and the cost of a one-step batch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/corpus_kinds.h"
#include "bench/run_to_halt.h"
#include "core/cell_table.h"
#include "core/exact_step.h"
#include "core/machine_state.h"
#include "core/rule_table.h"
#include "core/step_engine.h"
#include "tests/support/known_machines.h"

namespace {

using bench::Geomean;
using bench::KindOf;
using bench::Wanted;

const known::Machine* const kMachines[] = {&known::kDefault, &known::kChampion, &known::kCounter};

// The bare loop: a packed 12-entry table indexed by state * 2 + symbol with the state
// premultiplied, a pointer for the head, no checks but the halt and the step limit. It is the
// yardstick every factor is quoted against, so it must be as fast as any plain one-step loop.
struct Packed {
  std::ptrdiff_t move;
  std::uint32_t next2;  // next state * 2
  char write;
};

std::array<Packed, 12> PackRules(const known::Machine& machine) {
  std::array<Packed, 12> table{};
  for (int q = 0; q < 6; ++q) {
    for (int s = 0; s < 2; ++s) {
      const std::string_view r =
          machine.rules[static_cast<std::size_t>(q)][static_cast<std::size_t>(s)];
      table[static_cast<std::size_t>(q) * 2 + static_cast<std::size_t>(s)] = {
          r[4] == 'L'   ? -1
          : r[4] == 'R' ? 1
                        : 0,
          static_cast<std::uint32_t>((r[2] - '0') * 2), r[0]};
    }
  }
  return table;
}

// Runs the machine from a fresh tape for at most its step count; the steps made.
std::int64_t BareRun(const std::array<Packed, 12>& table, std::int32_t limit,
                     std::vector<char>& tape) {
  tape.assign(100000, '0');
  char* p = tape.data() + 49999;
  std::uint32_t q2 = 0;
  std::int32_t n = 0;
  while (n < limit) {
    const Packed& r = table[q2 + (static_cast<unsigned char>(*p) & 1U)];
    *p = r.write;
    p += r.move;
    q2 = r.next2;
    ++n;
    if (q2 == 0) break;
  }
  benchmark::DoNotOptimize(p);
  return n;
}

void BM_BareLoop(benchmark::State& state) {
  const known::Machine& machine = *kMachines[state.range(0)];
  const std::array<Packed, 12> table = PackRules(machine);
  std::vector<char> tape;
  std::int64_t steps = 0;
  for (auto _ : state) steps += BareRun(table, machine.steps, tape);
  if (steps != std::int64_t{machine.steps} * state.iterations()) state.SkipWithError("wrong count");
  state.SetItemsProcessed(steps);
  state.SetLabel(machine.name);
}

// One run of the machine from a reset through the given engine, in one batch.
template <typename Engine>
void RunMachine(benchmark::State& state, Engine engine) {
  const known::Machine& machine = *kMachines[state.range(0)];
  turing::CellTable rules;
  known::Load(machine, rules);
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

// A run through an engine of its own with these options, warm: the engine lives as long as the
// benchmark, so that its memo and chooser carry over from one iteration to the next.
turing::RunResult WithOptions(const turing::EngineOptions& o, const turing::CellReader& rules,
                              std::int32_t steps) {
  static turing::StepEngine engine;
  engine.SetOptions(o);
  return engine.Run(rules, steps);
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
BENCHMARK(BM_Blocks)->ArgsProduct({{0, 1, 2}, {2, 4, 6, 8, 12, 16}})->Unit(benchmark::kMillisecond);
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

// Seconds of one cold run of the machine (a fresh engine, as after a rule change: memo and
// chooser reset) with these options.
double ColdRun(const known::Machine& machine, const turing::EngineOptions& options,
               std::int64_t expected, benchmark::State& state,
               turing::EngineStats* stats = nullptr) {
  const std::int32_t steps = static_cast<std::int32_t>(expected);
  using Clock = std::chrono::steady_clock;
  turing::CellTable rules;
  known::Load(machine, rules);
  turing::ResetMachine();
  turing::StepEngine engine;
  engine.SetOptions(options);
  const Clock::time_point t0 = Clock::now();
  const turing::RunResult r = engine.Run(rules, steps);
  const Clock::time_point t1 = Clock::now();
  if (r.steps != expected) state.SkipWithError("the engine and the bare loop disagree");
  if (stats != nullptr) *stats = engine.Stats();
  return std::chrono::duration<double>(t1 - t0).count();
}

// Where a run's steps went: the block sizes that made at least 1 % of them, most first (three
// at most), then the compiled loop and exact steps together as "c".
std::string WhereTheStepsWent(const turing::EngineStats& stats, std::int64_t steps) {
  std::vector<std::pair<std::uint64_t, int>> sizes;
  for (int k = 2; k <= 16; ++k) {
    const std::uint64_t made = stats.by_size[static_cast<std::size_t>(k)].block_steps;
    if (100 * made >= static_cast<std::uint64_t>(steps)) sizes.emplace_back(made, k);
  }
  std::sort(sizes.rbegin(), sizes.rend());
  const auto percent = [steps](std::uint64_t made) {
    return static_cast<int>(100.0 * static_cast<double>(made) / static_cast<double>(steps) + 0.5);
  };
  std::string where;
  for (std::size_t i = 0; i < sizes.size() && i < 3; ++i) {
    where += std::to_string(sizes[i].second) + ":" + std::to_string(percent(sizes[i].first)) + "% ";
  }
  return where + "c:" + std::to_string(percent(stats.compiled_steps + stats.exact_steps)) + "%";
}

// The median, geomean, p10 and minimum of some factors, printed and kept as counters.
void Summarise(benchmark::State& state, const char* what, std::vector<double> factors) {
  std::sort(factors.begin(), factors.end());
  const auto at = [&](double q) {
    return factors[static_cast<std::size_t>(q * static_cast<double>(factors.size() - 1))];
  };
  const double geomean = Geomean(factors);
  const std::string prefix = what;
  state.counters[prefix + "median"] = at(0.5);
  state.counters[prefix + "geomean"] = geomean;
  state.counters[prefix + "p10"] = at(0.1);
  state.counters[prefix + "min"] = factors.front();
  std::printf("%s median %.1fx, geomean %.1fx, p10 %.1fx, min %.1fx over %zu machines\n", what,
              at(0.5), geomean, at(0.1), factors.front(), factors.size());
}

// What one corpus machine gave: the engine's factor against the bare loop, its best fixed
// choice's, and the spreads of five cold runs of each (slowest over fastest).
struct CorpusResult {
  std::string_view kind;
  double engine = 0;
  double fixed = 0;
  double spread = 0;
  double fixed_spread = 0;
};

// Per kind: the machines, the geomeans of the engine's and the best fixed choice's factors, the
// geomean and the least of their ratios, the machines below half their best fixed choice, and
// those whose five cold runs spread more than 1.5 times while their best fixed choice's did not.
void PrintKinds(const std::vector<CorpusResult>& results) {
  const std::vector<std::string_view> kinds = bench::KindsOf(results);
  std::printf("%-14s %4s %8s %8s %6s %6s %6s %9s\n", "kind", "n", "engine", "fixed", "ratio",
              "least", "<0.5", "unsteady");
  for (const std::string_view kind : kinds) {
    std::vector<double> engine;
    std::vector<double> fixed;
    std::vector<double> ratios;
    int below_half = 0;
    int unsteady = 0;
    for (const CorpusResult& r : results) {
      if (r.kind != kind) continue;
      engine.push_back(r.engine);
      fixed.push_back(r.fixed);
      ratios.push_back(r.engine / r.fixed);
      if (r.engine < 0.5 * r.fixed) ++below_half;
      if (r.spread > 1.5 && r.fixed_spread <= 1.5) ++unsteady;
    }
    std::printf("%-14.*s %4zu %7.1fx %7.1fx %6.2f %6.2f %6d %9d\n", static_cast<int>(kind.size()),
                kind.data(), engine.size(), Geomean(engine), Geomean(fixed), Geomean(ratios),
                *std::min_element(ratios.begin(), ratios.end()), below_half, unsteady);
  }
}

// A machine's steps in the corpus benchmark: its own, or those in TURING_CORPUS_STEPS for all
// (its own for one that halts sooner), so that the chooser's cost can be seen against the
// length of a run.
std::int32_t RunLength(const known::Machine& machine) {
  const char* const steps = std::getenv("TURING_CORPUS_STEPS");
  if (steps == nullptr || machine.ones >= 0) return machine.steps;
  return static_cast<std::int32_t>(std::clamp(std::atoll(steps), 1LL, 2'000'000'000LL));
}

// Every fixed choice's best run as a share of the best fixed choice's speed (1.00 for the best;
// "none" is no blocks), printed under the machine where TURING_CORPUS_SIZES is set: what a
// chooser that settles on the wrong size would lose.
void PrintSizes(const std::array<double, 17>& fixed_runs, double best) {
  std::printf("%22s", "");
  for (std::size_t k = 0; k <= 16; ++k) {
    if (k == 1) continue;
    const double share = best / fixed_runs[k];
    if (k == 0) {
      std::printf(" none %.2f", share);
    } else {
      std::printf(" %zu: %.2f", k, share);
    }
  }
  std::printf("\n");
}

// The corpus: every machine run cold through the bare loop three times, five times in a row
// through the full engine, and then five times each through the engine and every fixed choice of
// paths (no blocks, blocks of 2 to 16) in turn. Prints per machine the engine's factor (its best
// run in turn against the best bare run), the spread of the five in a row (slowest over
// fastest), the best fixed choice's factor (its best run) and spread, and the ratio of the two;
// then a table by kind and the summaries.
void BM_Corpus(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  std::vector<CorpusResult> results;
  std::vector<char> tape;
  for (auto _ : state) {
    results.clear();
    std::printf("%-22s %9s %7s %8s %6s %8s %5s %6s %6s  %s\n", "machine", "steps", "bare M/s",
                "engine", "spread", "fixed", "size", "spread", "ratio", "where the steps went");
    double worst_spread = 1;
    int steady = 0;  // machines whose five runs in a row lie within 1.5 times of each other
    for (const known::Machine& machine : bench::Machines()) {
      if (!Wanted(machine.name)) continue;
      const std::array<Packed, 12> table = PackRules(machine);
      double bare = 1e30;
      std::int64_t steps = 0;
      for (int round = 0; round < 3; ++round) {
        const Clock::time_point t0 = Clock::now();
        steps = BareRun(table, RunLength(machine), tape);
        bare = std::min(bare, std::chrono::duration<double>(Clock::now() - t0).count());
      }
      // The spread of five engine runs in a row, as a user would see them one after another.
      double fastest = 1e30;
      double slowest = 0;
      for (int run = 0; run < 5; ++run) {
        const double t = ColdRun(machine, {}, steps, state);
        fastest = std::min(fastest, t);
        slowest = std::max(slowest, t);
      }
      worst_spread = std::max(worst_spread, slowest / fastest);
      if (slowest <= 1.5 * fastest) ++steady;
      // Then five rounds, each of one engine run and one run of every fixed choice, so that the
      // machine's drift falls on both alike; each is judged by its best run.
      double fast = 1e30;
      turing::EngineStats fast_stats;     // of the engine's fastest run
      std::array<double, 17> fixed_runs;  // [0]: no blocks, [k]: blocks of k
      std::array<double, 17> fixed_slowest{};
      fixed_runs.fill(1e30);
      for (int round = 0; round < 5; ++round) {
        turing::EngineStats stats;
        const double t = ColdRun(machine, {}, steps, state, &stats);
        if (t < fast) {
          fast = t;
          fast_stats = stats;
        }
        for (int k = 0; k <= 16; ++k) {
          if (k == 1) continue;
          const double run = ColdRun(machine, {true, k == 0 ? -1 : k}, steps, state);
          const auto i = static_cast<std::size_t>(k);
          fixed_runs[i] = std::min(fixed_runs[i], run);
          fixed_slowest[i] = std::max(fixed_slowest[i], run);
        }
      }
      int fixed_size = 0;
      for (int k = 2; k <= 16; ++k) {
        if (fixed_runs[static_cast<std::size_t>(k)] <
            fixed_runs[static_cast<std::size_t>(fixed_size)]) {
          fixed_size = k;
        }
      }
      const double fixed = fixed_runs[static_cast<std::size_t>(fixed_size)];
      const double fixed_spread = fixed_slowest[static_cast<std::size_t>(fixed_size)] / fixed;
      results.push_back(
          {KindOf(machine.name), bare / fast, bare / fixed, slowest / fastest, fixed_spread});
      std::printf("%-22s %9lld %7.0f %7.1fx %6.2f %7.1fx %5d %6.2f %6.2f  %s\n", machine.name,
                  static_cast<long long>(steps), static_cast<double>(steps) / bare / 1e6,
                  bare / fast, slowest / fastest, bare / fixed, fixed_size, fixed_spread,
                  fixed / fast, WhereTheStepsWent(fast_stats, steps).c_str());
      if (std::getenv("TURING_CORPUS_SIZES") != nullptr) PrintSizes(fixed_runs, fixed);
    }
    std::printf("worst spread of five cold runs: %.2f; within 1.5 times on %d of %zu machines\n",
                worst_spread, steady, results.size());
    state.counters["worst_spread"] = worst_spread;
    state.counters["steady_machines"] = steady;
  }
  PrintKinds(results);
  std::vector<double> factors;
  std::vector<double> best_fixed;
  std::vector<double> ratios;
  for (const CorpusResult& r : results) {
    factors.push_back(r.engine);
    best_fixed.push_back(r.fixed);
    ratios.push_back(r.engine / r.fixed);
  }
  Summarise(state, "engine", factors);
  Summarise(state, "best fixed", best_fixed);
  Summarise(state, "engine/fixed", ratios);
}
BENCHMARK(BM_Corpus)->Iterations(1)->Unit(benchmark::kSecond);

// The first 65,536 steps after a rule change, against the bare loop over the same steps.
void BM_FirstStepsAfterARuleChange(benchmark::State& state) {
  const known::Machine& machine = *kMachines[state.range(0)];
  turing::CellTable rules;
  known::Load(machine, rules);
  std::int64_t steps = 0;
  for (auto _ : state) {
    turing::ResetMachine();
    turing::StepEngine engine;  // cold
    steps += engine.Run(rules, 65536).steps;
  }
  state.SetItemsProcessed(steps);
  state.SetLabel(machine.name);
}
BENCHMARK(BM_FirstStepsAfterARuleChange)->DenseRange(0, 2);

// The counter run long from cold, in batches of 20 million steps as the window runs it at full
// pace: 600 million steps, where a size with long windows has had its probation.
void BM_CounterLongRun(benchmark::State& state) {
  turing::CellTable rules;
  known::Load(known::kCounter, rules);
  int chosen = 0;
  for (auto _ : state) {
    turing::ResetMachine();
    turing::StepEngine engine;  // cold
    for (int batch = 0; batch < 30; ++batch) {
      benchmark::DoNotOptimize(engine.Run(rules, 20'000'000));
    }
    chosen = engine.Stats().chosen_block_size;
  }
  state.counters["chosen"] = chosen;
}
BENCHMARK(BM_CounterLongRun)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RunStepsCellTable(benchmark::State& state) {
  turing::CellTable rules;
  turing::FillDefaultProgram(rules);
  bench::RunToHalt(state, rules);
}
BENCHMARK(BM_RunStepsCellTable)->Unit(benchmark::kMillisecond);

}  // namespace
