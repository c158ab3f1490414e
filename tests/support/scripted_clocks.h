// Clocks for the chooser that tests can replay: one whose ticks follow a seed, one that charges
// each step by the path it took, so that a choice follows from the machine alone, and that one
// with a test's own charge added.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/engine/engine_clock.h"
#include "core/step_engine.h"

namespace scripted {

// Each reading is later than the one before by a pseudo-random 1 to 65,536 ns from the seed.
class SeededClock final : public turing::engine::EngineClock {
 public:
  explicit SeededClock(std::uint64_t seed) : state_(seed | 1) {}
  std::uint64_t NowNs() override {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    now_ += 1 + (state_ & 0xFFFF);
    return now_;
  }

 private:
  std::uint64_t state_;
  std::uint64_t now_ = 0;
};

// The time an engine's steps would take at fixed costs per path, in picoseconds per step:
// plain steps (compiled, exact or simulated to fill the memo) 5,000, steps of remembered
// windows 400, steps in chain steps 10. Read from the engine's own counters.
class CostModelClock final : public turing::engine::EngineClock {
 public:
  explicit CostModelClock(const turing::StepEngine& engine) : engine_(engine) {}
  std::uint64_t NowNs() override {
    const turing::EngineStats s = engine_.Stats();
    // A window simulated but then not taken (the batch ended first) counts as simulated only.
    const std::uint64_t windows = s.block_steps - s.chain_steps;
    const std::uint64_t remembered = windows - std::min(windows, s.simulated_steps);
    const std::uint64_t ps = 5000 * (s.compiled_steps + s.exact_steps + s.simulated_steps) +
                             400 * remembered + 10 * s.chain_steps;
    return ps / 1000;
  }

 private:
  const turing::StepEngine& engine_;
};

// The cost model's time, and more: what `extra` says, in nanoseconds, from the engine's counters
// at each reading.
class CostModelPlusClock final : public turing::engine::EngineClock {
 public:
  using Extra = std::function<std::uint64_t(const turing::EngineStats&)>;
  CostModelPlusClock(const turing::StepEngine& engine, Extra extra)
      : engine_(engine), model_(engine), extra_(std::move(extra)) {}
  std::uint64_t NowNs() override { return model_.NowNs() + extra_(engine_.Stats()); }

 private:
  const turing::StepEngine& engine_;
  CostModelClock model_;
  Extra extra_;
};

}  // namespace scripted
