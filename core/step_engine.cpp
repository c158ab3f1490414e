// One batch of machine steps: the compiled loop between the tape's ends, exact steps at them,
// and the block machine where it pays.
#include "step_engine.h"

#include <algorithm>
#include <array>

#include "block_machine.h"
#include "compiled_loop.h"
#include "compiled_rules.h"
#include "machine_state.h"

namespace turing {
namespace {

EngineOptions options;
BlockMachine blocks;

// Below this many steps a batch runs the compiled loop alone.
constexpr std::uint32_t kBlockBatchMinimum = 4096;
// Compiled steps between two tries of the block machine once it has stopped.
constexpr std::uint32_t kCompiledChunk = 32;

// Work in quarters of a compiled step, as measured on the three benchmark machines: a block
// transition looked up costs about one step, a block crossed in a run a quarter, a simulated
// step half, a run crossed two steps plus a step for each 8 cells.
struct Work {
  std::uint64_t quarters = 0;
};

// One stretch of steps with a fixed choice of paths: block_size 0 runs no blocks.
bool RunStretch(const CellReader& rules, const CompiledRules& compiled, int block_size, char* tape,
                MachineRegisters& m, std::uint32_t remaining, Work& work) {
  const std::uint64_t start = m.count;
  const std::uint64_t lookups = blocks.lookups;
  const std::uint64_t crossed = blocks.crossed;
  const std::uint64_t simulated = blocks.simulated_steps;
  RunStats runs;
  std::uint32_t compiled_steps = 0;
  bool halted = false;
  if (block_size > 0) blocks.Prepare(compiled, block_size);

  while (remaining > 0) {
    if (block_size > 0 && m.state < kCompiledStates) {
      blocks.Run(tape, m, remaining);
      if (remaining == 0) break;
    }
    // Steps that cannot reach an end of the tape: the head moves at most one cell a step.
    std::uint32_t safe =
        std::min<std::uint32_t>({remaining, static_cast<std::uint32_t>(m.head - 1),
                                 static_cast<std::uint32_t>(kTapeLength - m.head)});
    // At an end of the tape, in a state without a row, or where the compiled loop stops short,
    // the next step is the exact one.
    bool exact = safe == 0 || m.state >= kCompiledStates;
    if (!exact) {
      if (block_size > 0) safe = std::min(safe, kCompiledChunk);
      const std::uint32_t before = safe;
      const LoopStop stop = RunCompiled(compiled, options.cross_runs, tape, m, safe, runs);
      remaining -= before - safe;
      compiled_steps += before - safe;
      if (stop == LoopStop::kHalt) {
        halted = true;
        break;
      }
      exact = stop == LoopStop::kExact;
    }
    if (exact) {
      --remaining;
      if (ExactStep(rules, tape, m)) {
        halted = true;
        break;
      }
    }
  }
  const std::uint64_t plain = compiled_steps - runs.cells + 2 * runs.runs + runs.cells / 8;
  work.quarters = 4 * plain + 4 * (blocks.lookups - lookups) + (blocks.crossed - crossed) +
                  2 * (blocks.simulated_steps - simulated) +
                  (m.count - start - compiled_steps) / 64;
  return halted;
}

// The engine's choice of paths for the rules at hand: each candidate block size, and no blocks,
// is tried on a stretch of the machine's real steps; the one with the least work per step runs
// until the next round of trials, which follows after a long stretch, as machines change.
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
      StartTrials();
    }
    if (trial_ < kCandidates.size())
      return {kCandidates[trial_], static_cast<std::uint32_t>(kTrialSteps - steps_)};
    return {chosen_, static_cast<std::uint32_t>(kChosenSteps - steps_)};
  }

  void Account(std::uint32_t steps, const Work& work) {
    steps_ += steps;
    work_ += work.quarters;
    if (trial_ < kCandidates.size()) {
      if (steps_ < kTrialSteps) return;
      // Less work per step wins: compare work_a / steps_a with work_b / steps_b.
      if (trial_ == 0 || work_ * best_steps_ < best_work_ * steps_) {
        best_work_ = work_;
        best_steps_ = steps_;
        chosen_ = kCandidates[trial_];
      }
      ++trial_;
      steps_ = 0;
      work_ = 0;
    } else if (steps_ >= kChosenSteps) {
      StartTrials();
    }
  }

 private:
  static constexpr std::array<int, 4> kCandidates{8, 6, 4, 0};
  static constexpr std::uint32_t kTrialSteps = 1U << 16;
  static constexpr std::uint32_t kChosenSteps = 1U << 25;

  void StartTrials() {
    trial_ = 0;
    steps_ = 0;
    work_ = 0;
  }

  CompiledRules rules_{};
  bool known_ = false;
  std::size_t trial_ = 0;
  int chosen_ = 0;
  std::uint64_t steps_ = 0;
  std::uint64_t work_ = 0;
  std::uint64_t best_work_ = 0;
  std::uint64_t best_steps_ = 1;
};

PathChooser chooser;

}  // namespace

void SetEngineOptions(const EngineOptions& o) { options = o; }
EngineOptions GetEngineOptions() { return options; }

RunResult RunStepsUpTo(const CellReader& rules, std::int32_t max_steps) {
  RunResult result;
  if (max_steps <= 0) return result;
  const CompiledRules compiled = CompileRules(rules);
  LoadedRegisters loaded;
  MachineRegisters& m = loaded.m;
  const std::uint64_t start = m.count;
  char* const tape = Tape.data();
  auto remaining = static_cast<std::uint32_t>(max_steps);
  Work work;

  if (options.block_size != 0 || remaining < kBlockBatchMinimum) {
    const int block_size = remaining < kBlockBatchMinimum ? 0 : std::max(options.block_size, 0);
    result.halted = RunStretch(rules, compiled, block_size, tape, m, remaining, work);
  } else {
    while (remaining > 0 && !result.halted) {
      const PathChooser::Stretch next = chooser.Next(compiled);
      const std::uint64_t before = m.count;
      result.halted = RunStretch(rules, compiled, next.block_size, tape, m,
                                 std::min(remaining, next.steps), work);
      const auto made = static_cast<std::uint32_t>(m.count - before);
      remaining -= made;
      chooser.Account(made, work);
    }
  }
  result.steps = static_cast<std::int32_t>(m.count - start);
  return result;
}

bool RunSteps(const CellReader& rules) { return RunStepsUpTo(rules, StepsPerTick).halted; }

}  // namespace turing
