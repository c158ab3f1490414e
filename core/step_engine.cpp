// One batch of machine steps.
#include "step_engine.h"

#include <cstdint>
#include <string_view>

#include "machine_state.h"
#include "rule_table.h"
#include "turing_error.h"

namespace turing {
namespace {

[[noreturn]] void ThrowTapeEnd(char move) {
  throw TuringError(move == 'L' ? "Das Band ist zu Ende: der Kopf kann nicht weiter nach links."
                                : "Das Band ist zu Ende: der Kopf kann nicht weiter nach rechts.");
}

// The loop keeps head, state and count in locals, so the rule reader's call cannot force them
// through memory on every step; this writes them back however the batch ends.
struct MachineRegisters {
  std::int32_t head = HeadPos;
  std::uint8_t state = State;
  std::uint32_t count = static_cast<std::uint32_t>(StepCount);
  ~MachineRegisters() {
    HeadPos = head;
    State = state;
    StepCount = static_cast<std::int32_t>(count);  // wraps like the 32-bit counter it is
  }
};

}  // namespace

bool RunSteps(const CellReader& rules) {
  const std::int32_t n = StepsPerTick;
  char* const tape = Tape.data();
  MachineRegisters m;
  for (std::int32_t i = 0; i < n; ++i) {
    char& cell = tape[m.head - 1];
    const auto symbol = static_cast<std::uint8_t>(StrToInt(std::string_view(&cell, 1)));
    const TMachineAction action = LookupAction(rules, symbol, m.state);
    std::int32_t head = m.head;
    if (action.Move == 'L') {
      if (head == 1) ThrowTapeEnd('L');
      --head;
    } else if (action.Move == 'R') {
      if (head == kTapeLength) ThrowTapeEnd('R');
      ++head;
    }
    cell = action.WriteSymbol;
    m.state = action.NextState;
    m.head = head;
    ++m.count;
    if (m.state == 0) return true;
  }
  return false;
}

}  // namespace turing
