// The step engine: one batch of up to StepsPerTick steps over the module-level machine, with
// the rule cells compiled once per call and the fast paths (runs, blocks) exact to the step.
#pragma once

#include <cstdint>
#include <memory>

#include "core/block_size.h"
#include "core/cell_reader.h"
#include "core/engine_stats.h"
#include "core/exact_step.h"

namespace turing {
namespace engine {
class ChooserTrace;
class EngineClock;
}  // namespace engine

// Below this many steps a batch runs the compiled loop alone: blocks do not pay back their
// set-up. The paced batch's parts are at least this long, but for a batch's last part.
inline constexpr std::uint32_t kBlockBatchMinimum = 4096;

// Which fast paths the engine may take; the results are the same whichever it takes.
struct EngineOptions {
  // The block_size of an engine that chooses the size, and whether blocks pay at all.
  static constexpr int kChosenBlocks = turing::kChosenBlocks;
  // The block_size of an engine that never runs blocks.
  static constexpr int kNoBlocks = turing::kNoBlocks;

  bool cross_runs = true;
  // kChosenBlocks, kNoBlocks, or a fixed size from 2 to 16 (kMinBlockSize to kMaxBlockSize).
  int block_size = kChosenBlocks;
};

// The engine's options, its memo of block transitions and its chooser, in one object. The
// machine itself stays module-level; RunSteps uses the default engine.
class StepEngine {
 public:
  StepEngine();
  ~StepEngine();
  StepEngine(const StepEngine&) = delete;
  StepEngine& operator=(const StepEngine&) = delete;

  // At most max_steps steps over the module-level machine: whether the part ended at a halt
  // and how many steps it made. Errors as RunSteps.
  [[nodiscard]] RunResult Run(const CellReader& rules, std::int32_t max_steps);

  // Throws std::invalid_argument for a block size that is none of those above: a mistake in
  // the calling code, not in the user's input.
  void SetOptions(const EngineOptions& options);
  const EngineOptions& Options() const;
  EngineStats Stats() const;
  // For the test of the memo's generation counter: the next rule change starts from here.
  void SetMemoGeneration(std::uint32_t generation);
  // The clock the chooser times its trials by; nullptr for the steady clock. The engine does
  // not own it.
  void SetClock(engine::EngineClock* clock);
  // Where the chooser's decisions go, with what they were made on; nullptr for nowhere. The
  // engine does not own it.
  void SetChooserTrace(engine::ChooserTrace* trace);
  // Forgets the memo, the chooser's choices and the counters, as a fresh engine.
  void Reset();

 private:
  struct Impl;  // the memo, the block machine, the chooser and the counters
  std::unique_ptr<Impl> impl_;
};

// The window's engine, behind RunSteps and RunStepsUpTo; tests and the benchmark make their own.
StepEngine& DefaultEngine();

// Runs at most StepsPerTick steps with the rules read from `rules`; true if the batch ended
// because the machine entered state 0. A failing step (a non-digit tape symbol or next-state
// character, a rule the table cannot hold, or a move off an end of the tape) throws TuringError
// and changes nothing; the steps before it stand.
[[nodiscard]] bool RunSteps(const CellReader& rules);

// The same for at most max_steps steps, so that a caller can run one long batch in parts: the
// result tells whether the part ended at a halt and how many steps it made.
[[nodiscard]] RunResult RunStepsUpTo(const CellReader& rules, std::int32_t max_steps);

}  // namespace turing
