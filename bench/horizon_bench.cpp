// The chooser at the horizons a user runs: every corpus machine from cold (a reset engine, as
// after a rule change) to 2*10^7, 2*10^8 and 2*10^9 steps, counters on to 2*10^10, in batches of
// 2^31-1 steps paced as the window runs them; the chooser beside every fixed block size (and no
// blocks) in one process, each judged by its total time to each horizon.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "bench/corpus_kinds.h"
#include "core/cell_table.h"
#include "core/machine_state.h"
#include "core/paced_batch.h"
#include "core/step_engine.h"
#include "core/turing_error.h"
#include "tests/support/chooser_trace.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr std::array<std::int64_t, 4> kHorizons{20'000'000, 200'000'000, 2'000'000'000,
                                                20'000'000'000};
constexpr std::size_t kChoices = 17;  // [0]: the chooser, [1]: no blocks, [k]: blocks of k
constexpr int kRounds = 5;

// The window's pauses, which here return at once.
class NoPauses final : public turing::BatchHooks {
 public:
  bool Pause() override { return true; }
  void Refresh() override {}
};

int OptionOf(std::size_t choice) {
  if (choice == 0) return turing::EngineOptions::kChosenBlocks;
  return choice == 1 ? turing::EngineOptions::kNoBlocks : static_cast<int>(choice);
}

// The horizons a machine is run to: TURING_HORIZON_MAX caps them (2e9 leaves out 2*10^10).
std::size_t HorizonsOf(std::string_view kind) {
  const char* const cap = std::getenv("TURING_HORIZON_MAX");
  const double most = cap != nullptr ? std::atof(cap) : kNever;
  std::size_t n = kind == "counters" ? 4 : 3;
  while (n > 0 && static_cast<double>(kHorizons[n - 1]) > most) --n;
  return n;
}

// One cold run of the machine with one choice, paced, to each horizon in turn: the seconds to
// each (kNever past a halt, an error or `bound` seconds). Its chosen size at the end, too.
std::vector<double> RunToHorizons(const known::Machine& machine, std::size_t choice,
                                  std::size_t horizons, double bound, int& chosen) {
  std::vector<double> at(horizons, kNever);
  turing::CellTable rules;
  known::Load(machine, rules);
  turing::ResetMachine();
  turing::StepEngine& engine = turing::DefaultEngine();
  engine.Reset();
  engine.SetOptions({true, OptionOf(choice)});
  static const bool traced = std::getenv("TURING_HORIZON_TRACE") != nullptr;
  // With TURING_HORIZON_TRACE, the chooser's decisions in each of its runs.
  static chooser_trace::Recorder trace("    ");
  if (traced && choice == 0) engine.SetChooserTrace(&trace);
  NoPauses hooks;
  const Clock::time_point t0 = Clock::now();
  bool halted = false;
  try {
    for (std::size_t h = 0; h < horizons && !halted; ++h) {
      while (turing::StepCount < kHorizons[h] && !halted) {
        turing::StepsPerTick = static_cast<std::int32_t>(
            std::min<std::int64_t>(INT32_MAX, kHorizons[h] - turing::StepCount));
        halted = turing::RunPacedBatch(rules, hooks);
      }
      if (halted) break;  // the horizons past a halt are not reached
      at[h] = std::chrono::duration<double>(Clock::now() - t0).count();
      if (at[h] > bound) break;
    }
  } catch (const turing::TuringError&) {
    // The tape's end: the horizons past it are not reached, by any choice alike.
  }
  chosen = engine.Stats().chosen_block_size;
  if (traced && choice == 0) {
    engine.SetChooserTrace(nullptr);
    std::printf("  the chooser's run, %.0f µs:\n", at[horizons - 1] * 1e6);
    trace.PrintAndForget();
  }
  engine.Reset();
  engine.SetOptions({});
  return at;
}

struct MachineResult {
  std::string_view kind;
  std::vector<double> ratio;  // per horizon: best fixed time over the chooser's, or 0
  double spread = 0;          // the chooser's five runs to the last horizon, slowest over fastest
  double fixed_spread = 0;    // the same of the best fixed choice
};

void BM_UserHorizon(benchmark::State& state) {
  std::vector<MachineResult> results;
  for (auto _ : state) {
    std::printf("%-22s  per horizon: best fixed size, chooser against it; chooser's end size\n",
                "machine");
    for (const known::Machine& machine : bench::Machines()) {
      if (!bench::Wanted(machine.name)) continue;
      const std::string_view kind = bench::KindOf(machine.name);
      const std::size_t horizons = HorizonsOf(kind);
      if (horizons == 0) continue;
      // best[c][h]: each choice's fastest time to each horizon; runs[c]: its times to the last.
      std::array<std::vector<double>, kChoices> best;
      std::array<std::vector<double>, kChoices> last;
      best.fill(std::vector<double>(horizons, kNever));
      int chosen = 0;
      const auto run = [&](std::size_t c, double bound) {
        int end_size = 0;
        const std::vector<double> t = RunToHorizons(machine, c, horizons, bound, end_size);
        for (std::size_t h = 0; h < horizons; ++h) best[c][h] = std::min(best[c][h], t[h]);
        last[c].push_back(t[horizons - 1]);
        if (c == 0) chosen = end_size;
      };
      // The first round runs every fixed choice, each cut off once it is slower to the last
      // horizon than the best before it (so it can be best at no horizon); the chooser's size
      // first, as it is likely the best.
      run(0, kNever);
      std::vector<std::size_t> order;
      order.push_back(
          chosen == turing::EngineOptions::kNoBlocks ? 1 : static_cast<std::size_t>(chosen));
      for (std::size_t c = 1; c < kChoices; ++c) {
        if (c != order.front()) order.push_back(c);
      }
      double bound = kNever;
      for (const std::size_t c : order) {
        run(c, bound);
        bound = std::min(bound, best[c][horizons - 1]);
      }
      // The horizon reached by every choice that was not cut off.
      std::size_t reached = horizons;
      while (reached > 0 && best[0][reached - 1] == kNever) --reached;
      if (reached == 0) continue;
      // Four more rounds of the chooser and the two best fixed choices, interleaved.
      std::vector<std::size_t> by_time(order);
      std::sort(by_time.begin(), by_time.end(), [&](std::size_t a, std::size_t b) {
        return best[a][reached - 1] < best[b][reached - 1];
      });
      const std::array<std::size_t, 2> top{by_time[0], by_time[1]};
      for (int round = 1; round < kRounds; ++round) {
        run(0, kNever);
        for (const std::size_t c : top) run(c, kNever);
      }
      MachineResult r{kind, {}, 0, 0};
      std::printf("%-22s", machine.name);
      std::size_t best_choice = top[0];
      for (std::size_t h = 0; h < reached; ++h) {
        std::size_t fixed = 1;
        for (std::size_t c = 1; c < kChoices; ++c) {
          if (best[c][h] < best[fixed][h]) fixed = c;
        }
        r.ratio.push_back(best[fixed][h] / best[0][h]);
        std::printf("  %2s %5.2f", fixed == 1 ? "-" : std::to_string(fixed).c_str(),
                    r.ratio.back());
        best_choice = fixed;
      }
      const auto spread = [&](const std::vector<double>& times) {
        const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
        return *hi / *lo;
      };
      if (reached == horizons) {
        r.spread = spread(last[0]);
        r.fixed_spread = std::find(top.begin(), top.end(), best_choice) != top.end()
                             ? spread(last[best_choice])
                             : 0;
      }
      std::printf("   end %d, spread %.2f (fixed %.2f)\n", chosen, r.spread, r.fixed_spread);
      if (std::getenv("TURING_HORIZON_SIZES") != nullptr) {
        // Every choice's time to each horizon, in microseconds ("-" where it was cut off).
        for (std::size_t h = 0; h < reached; ++h) {
          std::printf("  %.0e:", static_cast<double>(kHorizons[h]));
          for (std::size_t c = 0; c < kChoices; ++c) {
            if (best[c][h] == kNever) {
              std::printf(" -");
            } else {
              std::printf(" %.0f", best[c][h] * 1e6);
            }
          }
          std::printf("\n");
        }
      }
      std::fflush(stdout);
      results.push_back(r);
    }
  }
  // Per kind and horizon: machines, the geomean and least of the chooser against the best fixed
  // size, those under 0.7; and the machines whose five runs spread over 1.5 times while the best
  // fixed size's did not.
  const std::vector<std::string_view> kinds = bench::KindsOf(results);
  std::printf("%-14s %-6s %4s %7s %6s %5s %5s %9s\n", "kind", "steps", "n", "geomean", "least",
              "<0.5", "<0.7", "unsteady");
  for (const std::string_view kind : kinds) {
    for (std::size_t h = 0; h < kHorizons.size(); ++h) {
      std::vector<double> ratios;
      int below_half = 0;
      int below = 0;
      int unsteady = 0;
      for (const MachineResult& r : results) {
        if (r.kind != kind || r.ratio.size() <= h) continue;
        ratios.push_back(r.ratio[h]);
        if (r.ratio[h] < 0.5) ++below_half;
        if (r.ratio[h] < 0.7) ++below;
        if (r.ratio.size() == h + 1 && r.spread > 1.5 && r.fixed_spread <= 1.5) ++unsteady;
      }
      if (ratios.empty()) continue;
      const double geomean = bench::Geomean(ratios);
      std::printf("%-14.*s %-6.0e %4zu %7.2f %6.2f %5d %5d %9d\n", static_cast<int>(kind.size()),
                  kind.data(), static_cast<double>(kHorizons[h]), ratios.size(), geomean,
                  *std::min_element(ratios.begin(), ratios.end()), below_half, below, unsteady);
      state.counters[std::string(kind) + " " + std::to_string(h)] = geomean;
    }
  }
}
BENCHMARK(BM_UserHorizon)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
