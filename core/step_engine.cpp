// One batch of machine steps: the compiled loop between the tape's ends, exact steps at them,
// and the block machine where the chooser finds that it pays.
#include "core/step_engine.h"

#include <algorithm>
#include <array>
#include <chrono>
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
using Nanoseconds = std::chrono::nanoseconds;

// Batches of at most this many steps take exact steps only.
constexpr std::int32_t kExactBatch = 8;

// The engine's choice of paths for the rules at hand, by measured time: each block size and no
// blocks are tried on the machine's real steps, each after a warm-up that fills its memo and
// is not counted, and the fastest runs until the next round of trials, which follows as
// machines change. The results never depend on the choice, only the speed does.
class PathChooser {
 public:
  struct Stretch {
    int block_size;
    std::uint32_t steps;
    bool timed;  // whether Account wants the time it took
  };

  Stretch Next(const CompiledRules& rules) {
    if (!known_ || !(rules == rules_)) {
      rules_ = rules;
      known_ = true;
      round_ = 0;
      last_cost_.fill(Cost{});
      have_previous_ = false;
      StartRound();
    }
    if (trial_ < RoundSize()) {
      std::uint64_t steps = stretch_;
      if (warming_) steps = std::min(steps, WarmSteps() - phase_.steps);
      return {kCandidates[trial_], static_cast<std::uint32_t>(steps), true};
    }
    return {chosen_, static_cast<std::uint32_t>(std::min<std::uint64_t>(chosen_left_, 1U << 30)),
            false};
  }

  void Account(std::uint32_t steps, Nanoseconds time) {
    if (trial_ >= RoundSize()) {
      chosen_left_ -= std::min<std::uint64_t>(chosen_left_, steps);
      if (chosen_left_ == 0) {
        ++round_;
        StartRound();
      }
      return;
    }
    const auto ns = static_cast<std::uint64_t>(std::max<Nanoseconds::rep>(time.count(), 1));
    round_ns_ += ns;
    phase_.ns += ns;
    phase_.steps += steps;
    // Stretches grow until the clock's own cost is small beside them.
    if (ns < kStretchNs && stretch_ < kLongestStretch) stretch_ *= 2;
    // A size far behind the best so far is dropped early: in its warm-up only when it is
    // hopeless, as filling the memo costs; once measured, at four times the best.
    const std::uint64_t judged_after =
        warming_ ? std::min(WarmSteps(), kWarmJudged) : kFirstStretch;
    if (have_best_ && phase_.steps >= judged_after &&
        phase_.FarAbove(best_, warming_ ? kHopeless : kFarBehind)) {
      last_cost_[trial_] = phase_;
      NextCandidate();
      return;
    }
    if (warming_) {
      if (phase_.steps >= WarmSteps()) {
        warming_ = false;
        phase_ = Cost{};
      }
      return;
    }
    if (phase_.steps < TrialSteps() || phase_.ns < kTrialNs) return;
    last_cost_[trial_] = phase_;
    if (!have_best_ || phase_.Below(best_)) {
      best_ = phase_;
      have_best_ = true;
      chosen_ = kCandidates[trial_];
    }
    NextCandidate();
  }

  std::uint64_t Trials() const { return trials_; }
  int Chosen() const { return chosen_; }

 private:
  static constexpr std::array<int, 16> kCandidates{0, 8, 16, 4, 12, 6,  10, 14,
                                                   2, 9, 3,  5, 7,  11, 13, 15};
  // The first round tries the likeliest sizes only, as a run may be short; the next ones all.
  static constexpr std::size_t kFirstRoundSize = 4;
  std::size_t RoundSize() const { return round_ == 0 ? kFirstRoundSize : kCandidates.size(); }
  // The first round is short, as many runs are; later ones are more patient, as machines whose
  // memo pays only once it is full show it only then: warm-ups of 2^10 steps and trials of at
  // least 2^12 in the first round, four times as many in each next one, up to 256 times.
  std::uint64_t Patience() const { return std::min<std::uint64_t>(2 * round_, 8); }
  std::uint64_t WarmSteps() const { return std::uint64_t{1} << (10 + Patience()); }
  std::uint64_t TrialSteps() const { return std::uint64_t{1} << (12 + Patience()); }
  // A trial also lasts at least 20 µs, and a stretch grows until it lasts 5 µs, so that the
  // clock's own cost does not decide.
  static constexpr std::uint64_t kTrialNs = 20'000;
  static constexpr std::uint64_t kFirstStretch = 1U << 10;
  // A warm-up is judged only after this many steps (or at its end): a size's first windows
  // are all new, and their simulation is only as fast as plain steps.
  static constexpr std::uint64_t kWarmJudged = 1U << 11;
  static constexpr std::uint64_t kLongestStretch = 1U << 20;
  static constexpr std::uint64_t kStretchNs = 5'000;
  // In quarters of the best's cost: dropped at once, dropped in a warm-up, and tried again
  // in rounds other than every fourth.
  static constexpr std::uint64_t kFarBehind = 16;
  static constexpr std::uint64_t kHopeless = 64;
  static constexpr std::uint64_t kClose = 6;
  // The chosen size runs for eight times as long as the round's trials took, twice that after
  // each next round, up to 16 rounds' worth; never less than 2^17 steps and never more than
  // 2^28.
  static constexpr std::uint64_t kRoundShare = 8;
  static constexpr std::uint64_t kShortestRound = 1U << 17;
  static constexpr std::uint64_t kLongestRound = 1U << 28;

  struct Cost {
    std::uint64_t ns = 0;
    std::uint64_t steps = 0;
    bool Below(const Cost& o) const { return ns * o.steps < o.ns * steps; }
    // Above `quarters` quarters of o's cost per step.
    bool FarAbove(const Cost& o, std::uint64_t quarters) const {
      return steps != 0 && 4 * ns * o.steps > quarters * o.ns * steps;
    }
  };

  void NextCandidate() {
    ++trials_;
    ++trial_;
    SkipDropped();
    StartCandidate();
    if (trial_ < RoundSize()) return;
    // The round is over: the chosen size's share, from its own speed.
    const std::uint64_t share = kRoundShare << std::min<std::uint64_t>(round_, 4);
    const Cost& rate = have_best_ ? best_ : previous_best_;
    const std::uint64_t steps =
        share * round_ns_ * rate.steps / std::max<std::uint64_t>(rate.ns, 1);
    chosen_left_ = std::clamp(steps, kShortestRound, kLongestRound);
  }

  void StartCandidate() {
    warming_ = true;
    phase_ = Cost{};
    stretch_ = kFirstStretch;
  }

  void StartRound() {
    // The previous round's best stays the yardstick for skipping sizes far behind it.
    previous_best_ = best_;
    have_previous_ = have_best_;
    have_best_ = false;
    round_ns_ = 0;
    trial_ = 0;
    SkipDropped();
    StartCandidate();
  }

  // Rounds but every fourth try again only the sizes close to the best in their last trial
  // (and those not tried yet), so that they are cheap and can follow the machine's phases.
  void SkipDropped() {
    if (round_ % 4 == 0 || !have_previous_) return;
    while (trial_ < RoundSize() && last_cost_[trial_].FarAbove(previous_best_, kClose)) {
      ++trial_;
    }
  }

  std::uint64_t round_ = 0;
  std::size_t trial_ = 0;
  std::uint64_t stretch_ = kFirstStretch;
  std::uint64_t round_ns_ = 0;
  std::uint64_t chosen_left_ = 0;
  std::uint64_t trials_ = 0;
  Cost phase_;  // the candidate's warm-up or measurement so far
  Cost best_;
  Cost previous_best_;
  std::array<Cost, kCandidates.size()> last_cost_{};
  int chosen_ = 0;
  bool known_ = false;
  bool warming_ = true;
  bool have_best_ = false;
  bool have_previous_ = false;
  CompiledRules rules_{};
};

}  // namespace

struct StepEngine::State {
  EngineOptions options;
  BlockMemo memo;
  BlockWindowMachine blocks{memo};
  PathChooser chooser;

  // One stretch of steps with a fixed choice of paths: block_size 0 runs no blocks.
  bool RunStretch(const CellReader& rules, const CompiledRules& compiled, int block_size,
                  char* tape, MachineRegisters& m, std::uint32_t remaining) {
    if (block_size > 0) blocks.Prepare(compiled, block_size);
    while (remaining > 0) {
      if (block_size > 0 && m.state < kCompiledStates) {
        blocks.Tried(blocks.Run(tape, m, remaining));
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
        if (block_size > 0) safe = std::min(safe, blocks.Pause());
        const std::uint32_t before_steps = safe;
        const LoopStop stop = RunCompiled(compiled, options.cross_runs, tape, m, safe);
        remaining -= before_steps - safe;
        if (stop == LoopStop::kHalt) return true;
        exact = stop == LoopStop::kExact;
      }
      if (exact) {
        --remaining;
        if (ExactStep(rules, tape, m)) return true;
      }
    }
    return false;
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
  // A few steps cost less read cell by cell than compiling all twelve cells.
  if (max_steps <= kExactBatch) return RunStepsPlain(rules, max_steps);
  State& s = *state_;
  LoadedRegisters loaded;
  MachineRegisters& m = loaded.m;
  const std::uint64_t start = m.count;
  char* const tape = Tape.data();
  auto remaining = static_cast<std::uint32_t>(max_steps);
  const CompiledRules compiled = CompileRules(rules);

  if (s.options.block_size != 0 || remaining < kBlockBatchMinimum) {
    const int block_size = remaining < kBlockBatchMinimum ? 0 : std::max(s.options.block_size, 0);
    result.halted = s.RunStretch(rules, compiled, block_size, tape, m, remaining);
  } else {
    using Clock = std::chrono::steady_clock;
    while (remaining > 0 && !result.halted) {
      const PathChooser::Stretch next = s.chooser.Next(compiled);
      const std::uint64_t before = m.count;
      const Clock::time_point t0 = next.timed ? Clock::now() : Clock::time_point{};
      result.halted =
          s.RunStretch(rules, compiled, next.block_size, tape, m, std::min(remaining, next.steps));
      const Nanoseconds took = next.timed ? Clock::now() - t0 : Nanoseconds{};
      const auto made = static_cast<std::uint32_t>(m.count - before);
      remaining -= made;
      s.chooser.Account(made, took);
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
