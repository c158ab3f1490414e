// The default busy-beaver program.
#include "rule_table.h"

#include <array>

namespace turing {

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
