// The rule grid's Qt model over the grid's own store of 8-bit cell texts.
#pragma once

#include <QAbstractTableModel>

#include "core/cell_table.h"

namespace widgets {

class TStringGrid;

// The Qt model over the grid's store: it converts, it keeps no text of its own.
class GridModel final : public QAbstractTableModel {
 public:
  GridModel(TStringGrid& grid, turing::CellTable& cells);

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : turing::kTableRows;
  }
  int columnCount(const QModelIndex& parent) const override;

  QVariant data(const QModelIndex& index, int role) const override;

  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void CellWritten(int column, int row);

 private:
  TStringGrid& grid_;
  turing::CellTable& cells_;
};

}  // namespace widgets
