// One batch of machine steps: the compiled loop between the tape's ends, exact steps at them,
// and the block machine where the chooser finds that it pays.
#include "core/step_engine.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/engine/block_memo.h"
#include "core/engine/block_window.h"
#include "core/engine/compiled_loop.h"
#include "core/engine/compiled_rules.h"
#include "core/machine_state.h"
#include "core/turing_error.h"

namespace turing {
namespace {

using engine::BlockMemo;
using engine::BlockWindowMachine;
using engine::BlockWork;

// Compiled steps between two tries of the block machine once it has stopped; doubled after
// each try that made no macro step, up to the longest, so that windows that never pay cost
// little.
constexpr std::uint32_t kCompiledChunk = 32;
constexpr std::uint32_t kLongestCompiledChunk = 1U << 16;

// Work in quarters of a compiled step, counted, not timed, so that choices are reproducible:
// a block transition looked up costs about two and a half steps, a simulated step half of one,
// a block crossed by a chain step a quarter and more for wide blocks; a run crossed by the
// compiled loop two steps plus a step for each 8 cells (weights fitted to the corpus's times).
std::uint64_t WorkDone(const BlockWork& before, const BlockWork& after, int block_size,
                       std::uint64_t compiled_steps, const RunStats& runs,
                       std::uint64_t exact_steps) {
  const std::uint64_t plain = compiled_steps - runs.cells + 2 * runs.runs + runs.cells / 8;
  const auto k = static_cast<std::uint64_t>(std::max(block_size, 0));
  return 4 * plain + 16 * exact_steps + 10 * (after.lookups - before.lookups) +
         2 * (after.simulated_steps - before.simulated_steps) +
         (1 + k / 8) * (after.crossed - before.crossed);
}

// The engine's choice of paths for the rules at hand: each block size and no blocks are tried
// on the machine's real steps, each after a short warm-up that is not counted, and the one with
// the least work per step runs until the next round of trials, which follows as machines
// change. A size far behind the best in a round sits out the next three.
class PathChooser {
 public:
  struct Stretch {
    int block_size;
    std::uint32_t steps;
  };

  Stretch Next(const CompiledRules& rules) {
    if (!known_ || !(rules == rules_)) {
      rules_ = rules;
      known_ = true;
      round_ = 0;
      last_cost_.fill(Cost{});
      StartRound();
    }
    if (trial_ < kCandidates.size()) {
      // Trials run in short stretches, so that a size far behind the best is dropped early.
      const std::uint64_t phase_end = warming_ ? kWarmSteps : kTrialSteps;
      return {kCandidates[trial_],
              static_cast<std::uint32_t>(std::min(phase_end - steps_, kTrialStretch))};
    }
    return {chosen_, static_cast<std::uint32_t>(ChosenSteps() - steps_)};
  }

  void Account(std::uint32_t steps, std::uint64_t work) {
    steps_ += steps;
    if (trial_ >= kCandidates.size()) {
      if (steps_ >= ChosenSteps()) {
        ++round_;
        StartRound();
      }
      return;
    }
    // With its warm-up, a size that costs four times the best so far is dropped at once.
    candidate_.work += work;
    candidate_.steps += steps;
    if (have_best_ && candidate_.steps >= kTrialStretch && candidate_.FarAbove(best_)) {
      ++trials_;
      last_cost_[trial_] = candidate_;
      NextCandidate();
      return;
    }
    if (warming_) {
      if (steps_ >= kWarmSteps) {
        warming_ = false;
        steps_ = 0;
        work_ = 0;
      }
      return;
    }
    work_ += work;
    if (steps_ < kTrialSteps) return;
    ++trials_;
    const Cost cost{work_, steps_};
    last_cost_[trial_] = cost;
    if (!have_best_ || cost.Below(best_)) {
      best_ = cost;
      have_best_ = true;
      chosen_ = kCandidates[trial_];
    }
    NextCandidate();
  }

  std::uint64_t Trials() const { return trials_; }
  int Chosen() const { return chosen_; }

 private:
  static constexpr std::array<int, 16> kCandidates{0, 8, 16, 12, 4, 6,  10, 14,
                                                   2, 3, 5,  7,  9, 11, 13, 15};
  static constexpr std::uint64_t kWarmSteps = 1U << 12;
  static constexpr std::uint64_t kTrialSteps = 1U << 14;
  static constexpr std::uint64_t kTrialStretch = 1U << 10;
  // The chosen size runs 2^17 steps after the first round, four times as long after each next
  // one, up to 2^25: a machine's tape early on says little of what pays later.
  std::uint64_t ChosenSteps() const {
    return std::uint64_t{1} << std::min<std::uint64_t>(17 + 2 * round_, 25);
  }

  struct Cost {
    std::uint64_t work = 0;
    std::uint64_t steps = 0;
    bool Below(const Cost& o) const { return work * o.steps < o.work * steps; }
    bool FarAbove(const Cost& o) const { return steps != 0 && work * o.steps > 4 * o.work * steps; }
  };

  void NextCandidate() {
    ++trial_;
    SkipDropped();
    warming_ = true;
    steps_ = 0;
    work_ = 0;
    candidate_ = Cost{};
  }

  void StartRound() {
    // The previous round's best stays the yardstick for dropping sizes far behind it.
    previous_best_ = best_;
    have_previous_ = have_best_;
    have_best_ = false;
    trial_ = 0;
    warming_ = true;
    steps_ = 0;
    work_ = 0;
    candidate_ = Cost{};
    SkipDropped();
  }

  void SkipDropped() {
    if (round_ % 4 == 0 || !have_previous_) return;
    while (trial_ < kCandidates.size() && last_cost_[trial_].FarAbove(previous_best_)) ++trial_;
  }

  CompiledRules rules_{};
  bool known_ = false;
  std::uint64_t round_ = 0;
  std::size_t trial_ = 0;
  bool warming_ = true;
  int chosen_ = 0;
  std::uint64_t steps_ = 0;
  std::uint64_t work_ = 0;
  Cost candidate_;  // the candidate's steps and work so far, its warm-up included
  Cost best_;
  bool have_best_ = false;
  Cost previous_best_;
  bool have_previous_ = false;
  std::array<Cost, kCandidates.size()> last_cost_{};
  std::uint64_t trials_ = 0;
};

}  // namespace

struct StepEngine::State {
  EngineOptions options;
  BlockMemo memo;
  BlockWindowMachine blocks{memo};
  PathChooser chooser;

  // One stretch of steps with a fixed choice of paths: block_size 0 runs no blocks.
  bool RunStretch(const CellReader& rules, const CompiledRules& compiled, int block_size,
                  char* tape, MachineRegisters& m, std::uint32_t remaining, std::uint64_t& work) {
    const BlockWork before = blocks.work;
    RunStats runs;
    std::uint64_t compiled_steps = 0;
    std::uint64_t exact_steps = 0;
    bool halted = false;
    if (block_size > 0) blocks.Prepare(compiled, block_size);
    std::uint32_t chunk = kCompiledChunk;

    while (remaining > 0) {
      if (block_size > 0 && m.state < kCompiledStates) {
        if (blocks.Run(tape, m, remaining)) {
          chunk = kCompiledChunk;
        } else if (chunk < kLongestCompiledChunk) {
          chunk *= 2;
        }
        if (remaining == 0) break;
      }
      // Steps that cannot reach an end of the tape: the head moves at most one cell a step.
      std::uint32_t safe =
          std::min<std::uint32_t>({remaining, static_cast<std::uint32_t>(m.head - 1),
                                   static_cast<std::uint32_t>(kTapeLength - m.head)});
      // At an end of the tape, in a state without a row, or where the compiled loop stops
      // short, the next step is the exact one.
      bool exact = safe == 0 || m.state >= kCompiledStates;
      if (!exact) {
        if (block_size > 0) safe = std::min(safe, chunk);
        const std::uint32_t before_steps = safe;
        const LoopStop stop = RunCompiled(compiled, options.cross_runs, tape, m, safe, runs);
        remaining -= before_steps - safe;
        compiled_steps += before_steps - safe;
        if (stop == LoopStop::kHalt) {
          halted = true;
          break;
        }
        exact = stop == LoopStop::kExact;
      }
      if (exact) {
        --remaining;
        ++exact_steps;
        if (ExactStep(rules, tape, m)) {
          halted = true;
          break;
        }
      }
    }
    work = WorkDone(before, blocks.work, block_size, compiled_steps, runs, exact_steps);
    return halted;
  }
};

StepEngine::StepEngine() : state_(std::make_unique<State>()) {}
StepEngine::~StepEngine() = default;

void StepEngine::SetOptions(const EngineOptions& options) {
  const int k = options.block_size;
  if (k != -1 && k != 0 && (k < engine::kMinBlockSize || k > engine::kMaxBlockSize)) {
    throw TuringError("Blockgröße " + std::to_string(k) +
                      " wird nicht unterstützt: -1, 0 oder 2 bis 16.");
  }
  state_->options = options;
}

const EngineOptions& StepEngine::Options() const { return state_->options; }

EngineStats StepEngine::Stats() const {
  return {state_->chooser.Trials(), state_->chooser.Chosen(), state_->memo.Generation()};
}

void StepEngine::SetMemoGeneration(std::uint32_t generation) {
  state_->memo.SetGeneration(generation);
}

RunResult StepEngine::Run(const CellReader& rules, std::int32_t max_steps) {
  RunResult result;
  if (max_steps <= 0) return result;
  State& s = *state_;
  const CompiledRules compiled = CompileRules(rules);
  LoadedRegisters loaded;
  MachineRegisters& m = loaded.m;
  const std::uint64_t start = m.count;
  char* const tape = Tape.data();
  auto remaining = static_cast<std::uint32_t>(max_steps);
  std::uint64_t work = 0;

  if (s.options.block_size != 0 || remaining < kBlockBatchMinimum) {
    const int block_size = remaining < kBlockBatchMinimum ? 0 : std::max(s.options.block_size, 0);
    result.halted = s.RunStretch(rules, compiled, block_size, tape, m, remaining, work);
  } else {
    while (remaining > 0 && !result.halted) {
      const PathChooser::Stretch next = s.chooser.Next(compiled);
      const std::uint64_t before = m.count;
      result.halted = s.RunStretch(rules, compiled, next.block_size, tape, m,
                                   std::min(remaining, next.steps), work);
      const auto made = static_cast<std::uint32_t>(m.count - before);
      remaining -= made;
      s.chooser.Account(made, work);
    }
  }
  result.steps = static_cast<std::int32_t>(m.count - start);
  return result;
}

StepEngine& DefaultEngine() {
  static StepEngine engine;
  return engine;
}

namespace {
// Made at program start, so that no batch allocates, not even the first.
[[maybe_unused]] StepEngine& default_engine_at_start = DefaultEngine();
}  // namespace

void SetEngineOptions(const EngineOptions& options) { DefaultEngine().SetOptions(options); }
EngineOptions GetEngineOptions() { return DefaultEngine().Options(); }

RunResult RunStepsUpTo(const CellReader& rules, std::int32_t max_steps) {
  return DefaultEngine().Run(rules, max_steps);
}

bool RunSteps(const CellReader& rules) { return RunStepsUpTo(rules, StepsPerTick).halted; }

}  // namespace turing
