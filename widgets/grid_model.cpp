// The grid's model: reading, writing and flags of its cells.
#include "widgets/grid_model.h"

#include <string>

#include "widgets/latin1_text.h"
#include "widgets/string_grid.h"

namespace widgets {

// Carries cell texts between Qt's views and the 8-bit store, converting on each read and write. Qt
// addresses cells by row and column, the store by column and row, so the two are swapped at each
// crossing. setData writes and announces a change; CellWritten only announces one.
GridModel::GridModel(TStringGrid& grid, turing::CellTable& cells)
    : QAbstractTableModel(&grid), grid_(grid), cells_(cells) {}

int GridModel::columnCount(const QModelIndex& parent) const {
  // Cells have no children, so a valid parent has no columns.
  return parent.isValid() ? 0 : turing::kTableColumns;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  return FromLatin1(cells_.CellText(index.column(), index.row()));
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  const std::string bytes = ToLatin1(value.toString());
  // Compared as stored bytes: a character outside Latin-1 typed over a stored "?" changes nothing
  // and sends no signal.
  if (cells_.CellText(index.column(), index.row()) != bytes) {
    cells_.SetCellText(index.column(), index.row(), bytes);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  }
  return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  if (grid_.IsFixed(index.column(), index.row())) return Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void GridModel::CellWritten(int column, int row) {
  const QModelIndex i = index(row, column);
  emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

}  // namespace widgets
