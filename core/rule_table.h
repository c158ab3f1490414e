// Rule cell format and lookup: "1,2,R" means write "1", go to state 2, move right.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cell_reader.h"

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
std::optional<TMachineAction> ParseRuleCell(std::string_view text);

// The rule for tape symbol `symbol` in state `state`, read afresh from cell (symbol+1, state+1).
// Throws TuringError when the table has no such cell or its text holds no complete rule: a
// third character that is no digit gives the conversion error, the other cases name the cell.
TMachineAction LookupAction(const CellReader& cells, std::uint8_t symbol, std::uint8_t state);

// Writes the busy-beaver program and the header texts: row 0, then rows 1 to 6, each from
// column 0 to column 2.
void FillDefaultProgram(CellWriter& cells);

}  // namespace turing
