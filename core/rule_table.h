// Rule cell format and lookup: "1,2,R" means write "1", go to state 2, move right.
#pragma once

#include <cstdint>
#include <string_view>

#include "cell_reader.h"
#include "conversion.h"

namespace turing {

struct TMachineAction {
  char WriteSymbol = '\0';
  std::uint8_t NextState = 0;
  char Move = '\0';  // 'L' or 'R' move the head; anything else leaves it
};

// The character at 1-based position pos as a one-character text, or the empty text when the
// cell is shorter: a missing character is never read.
inline std::string_view CharAt(std::string_view text, std::size_t pos) {
  return text.size() >= pos ? text.substr(pos - 1, 1) : std::string_view{};
}

// The rule for tape symbol `symbol` in state `state`, read afresh from cell (symbol+1, state+1).
// A third character that is not a digit (a missing one included) throws the conversion error.
inline TMachineAction LookupAction(const CellReader& cells, std::uint8_t symbol,
                                   std::uint8_t state) {
  const std::string_view text = cells.CellText(symbol + 1, state + 1);
  TMachineAction action;
  action.WriteSymbol = text.empty() ? '\0' : text[0];
  action.NextState = static_cast<std::uint8_t>(StrToInt(CharAt(text, 3)));
  action.Move = text.size() >= 5 ? text[4] : '\0';
  return action;
}

// Writes the busy-beaver program and the header texts: row 0, then rows 1 to 6, each from
// column 0 to column 2.
void FillDefaultProgram(CellWriter& cells);

}  // namespace turing
