// One exact step, and the plain engine made of them.
#include "core/exact_step.h"

#include <string_view>

#include "core/conversion.h"
#include "core/machine_state.h"
#include "core/rule_table.h"
#include "core/turing_error.h"

namespace turing {
namespace {

// Carries out machine steps one at a time, straight from the rule cells' text. A batch copies
// head, state and count into LoadedRegisters, and ExactStep then changes only that copy and the
// tape. The destructor stores the registers back, also when ThrowTapeEnd or a failed lookup
// unwinds the loop.
[[noreturn]] void ThrowTapeEnd(char move) {
  throw TuringError(move == 'L' ? "Das Band ist zu Ende: der Kopf kann nicht weiter nach links."
                                : "Das Band ist zu Ende: der Kopf kann nicht weiter nach rechts.");
}

}  // namespace

LoadedRegisters::LoadedRegisters() : m{HeadPos, State, static_cast<std::uint64_t>(StepCount)} {}

LoadedRegisters::~LoadedRegisters() {
  HeadPos = m.head;
  State = m.state;
  StepCount = static_cast<std::int64_t>(m.count);
}

bool ExactStep(const CellReader& rules, char* tape, MachineRegisters& m) {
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
  // The lookup and both end checks come first and the new head waits in a local, so no write
  // precedes a throw.
  cell = action.WriteSymbol;
  m.state = action.NextState;
  m.head = head;
  ++m.count;
  return m.state == 0;
}

RunResult RunStepsPlain(const CellReader& rules, std::int32_t max_steps) {
  LoadedRegisters loaded;
  MachineRegisters& m = loaded.m;
  const std::uint64_t start = m.count;
  char* const tape = Tape.data();
  RunResult result;
  for (std::int32_t i = 0; i < max_steps; ++i) {
    if (ExactStep(rules, tape, m)) {
      result.halted = true;
      break;
    }
  }
  // The halting step is counted too, as ExactStep raises the count before it reports the halt.
  result.steps = static_cast<std::int32_t>(m.count - start);
  return result;
}

}  // namespace turing
