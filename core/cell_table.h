// A plain 3 x 7 table of 8-bit cell texts: the rule store that the window's grid keeps and that
// the machine reads without going through any GUI code.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/cell_reader.h"

namespace turing {

class CellTable final : public CellReader, public CellWriter {
 public:
  std::string_view CellText(int column, int row) const override {
    if (column < 0 || column >= kTableColumns || row < 0 || row >= kTableRows) return {};
    return cells_[Index(column, row)];
  }

  void SetCellText(int column, int row, std::string_view text) override;

 private:
  static std::size_t Index(int column, int row) {
    return static_cast<std::size_t>(row) * kTableColumns + static_cast<std::size_t>(column);
  }

  std::array<std::string, static_cast<std::size_t>(kTableColumns) * kTableRows> cells_;
};

}  // namespace turing
