// One batch run in parts, so that a long batch can let its caller answer in between: every
// ~10 ms it pauses at a step boundary, every ~100 ms it asks for a refresh first. A batch that
// is done sooner runs through without a pause.
#pragma once

#include <chrono>
#include <cstdint>

#include "core/cell_reader.h"

namespace turing {

class BatchHooks {
 public:
  // The caller's turn: false ends the batch here, with the machine at the step it reached.
  virtual bool Pause() = 0;
  // Bring the display up to date; called just before a pause, about every refresh interval.
  virtual void Refresh() = 0;

 protected:
  ~BatchHooks() = default;
};

struct BatchPacing {
  std::chrono::steady_clock::duration pause_every = std::chrono::milliseconds(10);
  std::chrono::steady_clock::duration refresh_every = std::chrono::milliseconds(100);
};

// Runs a batch of StepsPerTick steps, read once at its start, exactly as RunSteps does, but in
// parts of about a millisecond each; true if it ended at a halt. Errors propagate as from
// RunSteps, with the steps before the failing one standing.
[[nodiscard]] bool RunPacedBatch(const CellReader& rules, BatchHooks& hooks,
                                 const BatchPacing& pacing = {});

}  // namespace turing
