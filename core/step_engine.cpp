// One batch of machine steps: the compiled loop between the tape's ends, exact steps at them,
// and the block machine where the chooser finds that it pays.
#include "core/step_engine.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <stdexcept>
#include <string>

#include "core/engine/block_memo.h"
#include "core/engine/block_window.h"
#include "core/engine/compiled_loop.h"
#include "core/engine/compiled_rules.h"
#include "core/engine/engine_clock.h"
#include "core/engine/path_chooser.h"
#include "core/engine/run_scan.h"
#include "core/machine_state.h"

namespace turing {
namespace {

using engine::BlockMemo;
using engine::BlockWindowMachine;
using engine::CompiledRules;
using engine::CompileRules;
using engine::kCompiledStates;
using engine::LoopStop;
using engine::PathChooser;
using engine::RunCompiled;

// Batches of at most this many steps take exact steps only.
constexpr std::int32_t kExactBatch = 8;

}  // namespace

struct StepEngine::Impl {
  EngineOptions options;
  BlockMemo memo;
  BlockWindowMachine blocks{memo};
  PathChooser chooser;
  engine::EngineClock* clock = &engine::SteadyEngineClock();
  std::uint64_t compiled_steps = 0;
  std::uint64_t exact_steps = 0;

  // One stretch of steps with a fixed choice of paths (a block size, or kNoBlocks): `soft`
  // steps, where a block window begun before their end may run on to its own within `hard`.
  bool RunStretch(const CellReader& rules, const CompiledRules& compiled, int block_size,
                  char* tape, MachineRegisters& m, std::uint32_t hard, std::uint32_t soft) {
    if (block_size > 0) blocks.Prepare(compiled, block_size);
    std::uint32_t remaining = soft;
    while (remaining > 0) {
      if (block_size > 0 && m.state < kCompiledStates) {
        const std::uint32_t before = hard;
        blocks.Tried(blocks.Run(tape, m, hard, remaining));
        remaining -= std::min(remaining, before - hard);
        if (remaining == 0 || blocks.Overdue()) break;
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
        hard -= before_steps - safe;
        compiled_steps += before_steps - safe;
        if (stop == LoopStop::kHalt) return true;
        exact = stop == LoopStop::kExact;
      }
      if (exact) {
        // Counted once made: a failing step throws and is no step.
        const bool halted = ExactStep(rules, tape, m);
        --remaining;
        --hard;
        ++exact_steps;
        if (halted) return true;
      }
    }
    return false;
  }
};

// Default-initialized, as every member has an initializer: value-initialization would first
// zero the whole object, the memo's 128 KiB among it, which the initializers then zero again.
StepEngine::StepEngine() : impl_(std::make_unique_for_overwrite<Impl>()) {}
StepEngine::~StepEngine() = default;

void StepEngine::SetOptions(const EngineOptions& options) {
  const int k = options.block_size;
  if (k != EngineOptions::kNoBlocks && k != EngineOptions::kChosenBlocks &&
      (k < engine::kMinBlockSize || k > engine::kMaxBlockSize)) {
    throw std::invalid_argument("block size " + std::to_string(k) + ": -1, 0 or " +
                                std::to_string(engine::kMinBlockSize) + " to " +
                                std::to_string(engine::kMaxBlockSize));
  }
  impl_->options = options;
}

const EngineOptions& StepEngine::Options() const { return impl_->options; }

EngineStats StepEngine::Stats() const {
  const Impl& s = *impl_;
  const int chosen =
      s.options.block_size == kChosenBlocks ? s.chooser.Chosen() : s.options.block_size;
  return {
      s.chooser.Trials(),          chosen,           s.memo.Generation(), s.blocks.BlockSteps(),
      s.blocks.ChainSteps(),       s.compiled_steps, s.exact_steps,       s.blocks.SimulatedSteps(),
      s.blocks.SimulatedWindows(), s.blocks.BySize()};
}

void StepEngine::SetClock(engine::EngineClock* clock) {
  impl_->clock = clock != nullptr ? clock : &engine::SteadyEngineClock();
}

void StepEngine::SetChooserTrace(engine::ChooserTrace* trace) { impl_->chooser.SetTrace(trace); }

void StepEngine::Reset() {
  Impl& s = *impl_;
  s.memo.Clear();
  s.blocks.Reset();
  s.chooser.Reset();
  s.compiled_steps = 0;
  s.exact_steps = 0;
}

void StepEngine::SetMemoGeneration(std::uint32_t generation) {
  impl_->memo.SetGeneration(generation);
}

RunResult StepEngine::Run(const CellReader& rules, std::int32_t max_steps) {
  RunResult result;
  if (max_steps <= 0) return result;
  // A few steps cost less read cell by cell than compiling all twelve cells.
  Impl& s = *impl_;
  if (max_steps <= kExactBatch) {
    // The steps made are counted also when one fails, and in unsigned arithmetic, which wraps
    // where the signed count would overflow.
    struct CountExact {
      std::uint64_t& exact_steps;
      std::uint64_t before = static_cast<std::uint64_t>(StepCount);
      ~CountExact() { exact_steps += static_cast<std::uint64_t>(StepCount) - before; }
    } count{s.exact_steps};
    return RunStepsPlain(rules, max_steps);
  }
  LoadedRegisters loaded;
  MachineRegisters& m = loaded.m;
  const std::uint64_t start = m.count;
  char* const tape = Tape.data();
  auto remaining = static_cast<std::uint32_t>(max_steps);
  const CompiledRules compiled = CompileRules(rules);

  if (s.options.block_size != kChosenBlocks || remaining < kBlockBatchMinimum) {
    const int block_size = remaining < kBlockBatchMinimum ? kNoBlocks : s.options.block_size;
    result.halted = s.RunStretch(rules, compiled, block_size, tape, m, remaining, remaining);
  } else {
    s.chooser.Use(compiled);
    // One reading of the clock ends a stretch and begins the next (the chooser's bookkeeping
    // between them is in the next one's time), but for the period probe's.
    std::uint64_t t0 = s.clock->NowNs();
    while (remaining > 0 && !result.halted) {
      if (s.chooser.WantsTapePeriod()) {
        s.chooser.SetTapePeriod(engine::TapePeriodNear(tape, kTapeLength, m.head - 1));
        t0 = s.clock->NowNs();
      }
      const PathChooser::Stretch next = s.chooser.Next();
      assert(next.steps > 0 && next.most >= next.steps && "a stretch makes progress");
      const std::uint64_t before = m.count;
      const std::uint64_t simulated = s.blocks.SimulatedSteps();
      const std::uint64_t windows = s.blocks.SimulatedWindows();
      const std::uint32_t soft = std::min(remaining, next.steps);
      // Its due time for the steps the batch leaves it.
      if (next.due_ns != 0) s.blocks.SetDue(s.clock, t0 + next.DueNs(soft));
      result.halted = s.RunStretch(rules, compiled, next.block_size, tape, m,
                                   std::min(remaining, next.most), soft);
      // Overdue where that cut it short: one past its due time with its last steps is not.
      const bool overdue = s.blocks.Overdue() && m.count - before < soft;
      s.blocks.SetDue(nullptr, 0);
      const std::uint64_t t1 = s.clock->NowNs();
      const std::uint64_t took = t1 - t0;
      t0 = t1;
      const auto made = static_cast<std::uint32_t>(m.count - before);
      remaining -= made;
      s.chooser.Account(
          made, took,
          {s.blocks.SimulatedSteps() - simulated, s.blocks.SimulatedWindows() - windows}, overdue);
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

RunResult RunStepsUpTo(const CellReader& rules, std::int32_t max_steps) {
  return DefaultEngine().Run(rules, max_steps);
}

bool RunSteps(const CellReader& rules) { return RunStepsUpTo(rules, StepsPerTick).halted; }

}  // namespace turing
