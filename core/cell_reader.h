// The two small interfaces through which the machine sees a rule table: reading one cell's text
// and writing it. The table is 3 columns by 7 rows; column 0 and row 0 are headers.
#pragma once

#include <string_view>

namespace turing {

inline constexpr int kTableColumns = 3;
inline constexpr int kTableRows = 7;

class CellReader {
 public:
  // The 8-bit text of cell (column, row); the empty text for a cell outside the table. The
  // view stays valid until the cell is next written.
  virtual std::string_view CellText(int column, int row) const = 0;

 protected:
  ~CellReader() = default;
};

class CellWriter {
 public:
  virtual void SetCellText(int column, int row, std::string_view text) = 0;

 protected:
  ~CellWriter() = default;
};

}  // namespace turing
