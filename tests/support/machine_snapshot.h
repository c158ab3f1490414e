// Test helpers that run the fast engine and the plain one from the same machine and compare:
// a snapshot of the machine, and one batch's outcome including its error message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/cell_reader.h"
#include "core/exact_step.h"
#include "core/machine_state.h"
#include "core/turing_error.h"

namespace turing {

struct MachineSnapshot {
  std::string tape;
  std::int32_t head;
  std::uint8_t state;
  std::int64_t count;
  bool operator==(const MachineSnapshot&) const = default;

  static MachineSnapshot Take() { return {Tape, HeadPos, State, StepCount}; }
  void Restore() const {
    Tape = tape;
    HeadPos = head;
    State = state;
    StepCount = count;
  }
};

struct BatchOutcome {
  RunResult result;
  std::optional<std::string> error;
  bool operator==(const BatchOutcome& o) const {
    return result.halted == o.result.halted && result.steps == o.result.steps && error == o.error;
  }
};

template <typename Engine>
BatchOutcome RunCatching(Engine engine) {
  BatchOutcome outcome;
  try {
    outcome.result = engine();
  } catch (const TuringError& e) {
    outcome.error = e.message();
  }
  return outcome;
}

}  // namespace turing
