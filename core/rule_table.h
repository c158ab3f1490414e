// Rule cell format and lookup: "1,2,R" means write "1", go to state 2, move right.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/cell_reader.h"

namespace turing {

struct TMachineAction {
  char WriteSymbol = '\0';
  std::uint8_t NextState = 0;
  char Move = '\0';  // 'L' or 'R' move the head; anything else leaves it
};

// The one reading of a rule cell's text, shared by the lookup and the compiled rules: the
// action, or nothing when the text holds no complete rule (empty, one to three characters, or
// a third character that is not a digit). Characters after the fifth are ignored; a text of
// four characters has no move letter and leaves the head where it is.
[[nodiscard]] inline std::optional<TMachineAction> ParseRuleCell(std::string_view text) {
  if (text.size() < 4 || text[2] < '0' || text[2] > '9') return std::nullopt;
  return TMachineAction{text[0], static_cast<std::uint8_t>(text[2] - '0'),
                        text.size() >= 5 ? text[4] : '\0'};
}

// The report for a lookup that found no rule: the table has no such cell, or its text holds no
// complete rule. A third character that is no digit gives the conversion error, the other cases
// name the cell.
[[noreturn]] void ThrowNoRule(std::string_view text, std::uint8_t symbol, std::uint8_t state);

// The rule for tape symbol `symbol` in state `state`, read afresh from cell (symbol+1, state+1);
// throws TuringError (ThrowNoRule) where there is none. Inline: the plain engine calls it at
// every step.
[[nodiscard]] inline TMachineAction LookupAction(const CellReader& cells, std::uint8_t symbol,
                                                 std::uint8_t state) {
  if (symbol >= kTableColumns - 1 || state >= kTableRows - 1) ThrowNoRule({}, symbol, state);
  const std::string_view text = cells.CellText(symbol + 1, state + 1);
  if (const std::optional<TMachineAction> action = ParseRuleCell(text)) return *action;
  ThrowNoRule(text, symbol, state);
}

// Writes the busy-beaver program and the header texts: row 0, then rows 1 to 6, each from
// column 0 to column 2.
void FillDefaultProgram(CellWriter& cells);

// "Zustand Z1, Zeichen 0": a rule cell's place as the grid's headers name it, in messages and
// for the screen reader alike.
std::string CellName(int symbol, int state);

}  // namespace turing
