// Reading rule cells, and the default busy-beaver program.
#include "core/rule_table.h"

#include <array>
#include <string>

#include "core/conversion.h"
#include "core/latin1.h"
#include "core/turing_error.h"

namespace turing {
// Names rule cells, reports why a lookup found no rule, and writes the default program.
// LookupAction in the header calls ThrowNoRule once it has no action to return, and CellName
// supplies the place for its messages. FillDefaultProgram goes the other way, sending header and
// rule texts to a CellWriter.
std::string CellName(int symbol, int state) {
  return "Zustand Z" + std::to_string(state) + ", Zeichen " + std::to_string(symbol);
}

// The column and row checks must come before the text is looked at: LookupAction passes an empty
// text for a cell outside the table, which would otherwise be reported as an empty rule.
void ThrowNoRule(std::string_view text, std::uint8_t symbol, std::uint8_t state) {
  if (symbol >= kTableColumns - 1) {
    throw TuringError("Für das Zeichen '" + std::to_string(symbol) +
                      "' unter dem Kopf hat die Turing-Tafel keine Spalte.");
  }
  if (state >= kTableRows - 1) {
    throw TuringError("Für den Zustand Z" + std::to_string(state) +
                      " hat die Turing-Tafel keine Zeile.");
  }
  if (text.empty()) throw TuringError("Die Regel für " + CellName(symbol, state) + " ist leer.");
  if (text.size() == 2) ThrowConversionError({});  // the missing digit, converted as empty
  if (text.size() == 1 || text.size() == 3) {
    throw TuringError("Die Regel für " + CellName(symbol, state) + " ist unvollständig: „" +
                      Latin1ToVisibleUtf8(text) + "“.");
  }
  // Left are texts of four or more characters whose third is no digit: "1,x,R" reports "x".
  ThrowConversionError(text.substr(2, 1));
}

void FillDefaultProgram(CellWriter& cells) {
  static constexpr std::array<std::array<std::string_view, kTableColumns>, kTableRows> kProgram{{
      {"Zeichen:", "0", "1"},
      {"Zustand Z0", "0,1,S", "1,0,S"},
      {"Zustand Z1", "1,2,R", "1,3,L"},
      {"Zustand Z2", "0,1,L", "0,4,L"},
      {"Zustand Z3", "1,1,L", "1,0,L"},
      {"Zustand Z4", "1,2,L", "1,5,R"},
      {"Zustand Z5", "0,4,R", "0,2,R"},
  }};
  for (int row = 0; row < kTableRows; ++row) {
    for (int column = 0; column < kTableColumns; ++column) {
      cells.SetCellText(column, row,
                        kProgram[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
    }
  }
}

}  // namespace turing
