// The plain 3 x 7 cell table.
#include "core/cell_table.h"

namespace turing {

void CellTable::SetCellText(int column, int row, std::string_view text) {
  // Writes outside the table are dropped, as the table has no such cell to hold them.
  if (column < 0 || column >= kTableColumns || row < 0 || row >= kTableRows) return;
  cells_[Index(column, row)].assign(text.data(), text.size());
}

}  // namespace turing
