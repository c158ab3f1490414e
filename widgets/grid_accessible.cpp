// The grid's accessible table and its cells.
#include "widgets/grid_accessible.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <vector>

#include "widgets/latin1_text.h"
#include "widgets/string_grid.h"

namespace widgets {
namespace {

// Presents a TStringGrid to screen readers as a table whose cells exist only as accessible
// objects, since the grid has no widget per cell. Building the table registers one cell object per
// grid cell with Qt and keeps the ids; lookups by position, index, screen point or focus go
// through those ids, and the table's destructor removes them. Cells store just their position and
// a reference back to the table, and read text, selection and focus from the live grid on each
// call. Two numberings meet here: grid positions count the fixed row and column, table positions
// start after them.
class GridAccessible;

// One cell of the grid: a header cell (the corner, a symbol or a state) or a rule cell.
class GridCellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  GridCellAccessible(GridAccessible& table, int column, int row)
      : table_(table), column_(column), row_(row) {}

  bool isValid() const override;
  // No QObject stands behind a cell, so Qt cannot find one by object; that is why the table
  // registers cells by hand and why window() is taken from the table.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast picks the right base: with two base classes, a bare this returned as void* could
    // point at the wrong one.
    return type == QAccessible::TableCellInterface
               ? static_cast<QAccessibleTableCellInterface*>(this)
               : nullptr;
  }

  // QAccessibleTableCellInterface: positions among the rule cells; headers have none.
  bool isSelected() const override;
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override;
  // The grid cell in column 3, row 2 reports column 2, row 1. A header gives -1 in the direction
  // in which it is fixed.
  int columnIndex() const override { return column_ - 1; }
  int rowIndex() const override { return row_ - 1; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

 private:
  TStringGrid* Grid() const;
  bool IsRuleCell() const;

  // Must outlive the cell, which holds because the table deletes its cells in its own destructor.
  GridAccessible& table_;
  int column_;
  int row_;
};

class GridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridAccessible(TStringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {
    // Row by row, so the cell at (column, row) gets index row * ColCount() + column, which must
    // agree with the grid's AccessibleChild. The ids are filled only here, so the grid has to keep
    // its size while this object lives.
    for (int row = 0; row < grid->RowCount(); ++row) {
      for (int column = 0; column < grid->ColCount(); ++column) {
        auto* cell = new GridCellAccessible(*this, column, row);
        ids_.push_back(QAccessible::registerAccessibleInterface(cell));
      }
    }
  }
  ~GridAccessible() override {
    // Deletes the cell objects as well as their ids, while the table they refer to still exists.
    for (const QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
  }
  // A copy would delete the same ids a second time, and the cells would still refer to the first
  // table.
  GridAccessible(const GridAccessible&) = delete;
  GridAccessible& operator=(const GridAccessible&) = delete;

  // The unchecked cast holds because the constructor accepts nothing but a TStringGrid.
  TStringGrid* Grid() const { return static_cast<TStringGrid*>(widget()); }

  // The grid's cell (column, row) counted with the fixed cells, as the view shows them.
  QAccessibleInterface* GridCell(int column, int row) const {
    if (column < 0 || column >= Grid()->ColCount() || row < 0 || row >= Grid()->RowCount()) {
      return nullptr;
    }
    return QAccessible::accessibleInterface(
        ids_[static_cast<std::size_t>(Grid()->AccessibleChild(column, row))]);
  }

  // QAccessibleInterface: the children are the grid's cells, row by row, the order in which
  // the grid numbers them in its focus and selection events; then the cell editor while it is
  // open, so that it can be found from the window down.
  int childCount() const override {
    // With 5 columns and 4 rows there are 20 cells, so an open editor is child 20 and the count is
    // 21.
    return static_cast<int>(ids_.size()) + (Grid()->Editor() != nullptr ? 1 : 0);
  }
  QAccessibleInterface* child(int index) const override {
    const int cells = static_cast<int>(ids_.size());
    // Without an open editor this index falls through to the range check below and gives null.
    if (index == cells && Grid()->Editor() != nullptr) {
      return QAccessible::queryAccessibleInterface(Grid()->Editor());
    }
    if (index < 0 || index >= cells) return nullptr;
    return QAccessible::accessibleInterface(ids_[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      if (QAccessible::accessibleInterface(ids_[i]) == child) return static_cast<int>(i);
    }
    // The editor is not among the ids, so it is recognised by its widget rather than by its
    // interface pointer.
    if (child != nullptr && Grid()->Editor() != nullptr && child->object() == Grid()->Editor()) {
      return static_cast<int>(ids_.size());
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Accessibility works in screen coordinates, while indexAt expects the viewport's. A point
    // beyond the cells gives an invalid index and so null.
    const QPoint local = Grid()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = Grid()->indexAt(local);
    return index.isValid() ? GridCell(index.column(), index.row()) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    // The editor comes first because the grid itself does not have the focus while the editor
    // holds it.
    if (QLineEdit* editor = Grid()->Editor(); editor != nullptr && editor->hasFocus()) {
      return QAccessible::queryAccessibleInterface(editor);
    }
    if (!Grid()->hasFocus()) return nullptr;
    const QModelIndex current = Grid()->currentIndex();
    return current.isValid() ? GridCell(current.column(), current.row()) : nullptr;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // QAccessibleTableInterface over the rule cells: rows are the states, columns the symbols.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    // Checked before the shift by one: row -1 would otherwise become grid row 0 and return a
    // header as if it were a rule.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    return GridCell(column + 1, row + 1);
  }
  // One less than the grid's count, for the fixed header column; rowCount does the same for the
  // header row.
  int columnCount() const override { return Grid()->ColCount() - 1; }
  int rowCount() const override { return Grid()->RowCount() - 1; }
  QString columnDescription(int column) const override { return Text(column + 1, 0); }
  QString rowDescription(int row) const override { return Text(0, row + 1); }
  int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (const QModelIndex& index : Grid()->selectionModel()->selectedIndexes()) {
      // Model indexes already count the fixed cells, so no shift is needed here, unlike in cellAt.
      if (QAccessibleInterface* cell = GridCell(index.column(), index.row())) cells.append(cell);
    }
    return cells;
  }
  // Selection is reported cell by cell only; whole rows and columns never count as selected and
  // cannot be selected through this interface.
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int /*column*/) const override { return false; }
  bool isRowSelected(int /*row*/) const override { return false; }
  bool selectRow(int /*row*/) override { return false; }
  bool selectColumn(int /*column*/) override { return false; }
  bool unselectRow(int /*row*/) override { return false; }
  bool unselectColumn(int /*column*/) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent* /*event*/) override {}

  QString Text(int column, int row) const { return FromLatin1(Grid()->CellText(column, row)); }

 private:
  // Indexed by child number; the editor has no entry.
  std::vector<QAccessible::Id> ids_;
};

// These bodies stand below GridAccessible because they call its members, which needs the complete
// class.
bool GridCellAccessible::isValid() const { return table_.isValid(); }
QWindow* GridCellAccessible::window() const { return table_.window(); }
QAccessibleInterface* GridCellAccessible::parent() const {
  return const_cast<GridAccessible*>(&table_);
}
QAccessibleInterface* GridCellAccessible::table() const { return parent(); }
TStringGrid* GridCellAccessible::Grid() const { return table_.Grid(); }
bool GridCellAccessible::IsRuleCell() const { return !Grid()->IsFixed(column_, row_); }

QString GridCellAccessible::text(QAccessible::Text t) const {
  // The value stays the bare text, so an empty rule has an empty value although its name says
  // "leer" (empty).
  if (t == QAccessible::Value) return table_.Text(column_, row_);
  if (t == QAccessible::Name) {
    // An emptied rule is said to be empty: a nameless cell is skipped when its row is read,
    // which sounds as if it held its neighbour's rule.
    const QString text = table_.Text(column_, row_);
    // Headers keep an empty name, since only a rule cell can be an emptied rule.
    return text.isEmpty() && IsRuleCell() ? QStringLiteral("leer") : text;
  }
  if (t == QAccessible::Description && IsRuleCell()) {
    return Grid()->CellPlace(column_, row_) + QStringLiteral(", bearbeitbar");
  }
  // Where the cell is, for a screen reader that reads the help text rather than the headers
  // (UI Automation's help text); AT-SPI has none.
  if (t == QAccessible::Help && IsRuleCell()) return Grid()->CellPlace(column_, row_);
  return {};
}

QRect GridCellAccessible::rect() const {
  // The model takes row before column, the reverse of the grid's own calls. visualRect is relative
  // to the viewport, hence the mapping to the screen.
  const QRect local = Grid()->visualRect(Grid()->model()->index(row_, column_));
  return {Grid()->viewport()->mapToGlobal(local.topLeft()), local.size()};
}

QAccessible::Role GridCellAccessible::role() const {
  // The row is tested first, so the corner at (0, 0) counts as a column header.
  if (row_ == 0) return QAccessible::ColumnHeader;
  if (column_ == 0) return QAccessible::RowHeader;
  return QAccessible::Cell;
}

QAccessible::State GridCellAccessible::state() const {
  QAccessible::State state;
  if (!IsRuleCell()) {
    state.readOnly = true;
    return state;
  }
  state.editable = true;
  state.focusable = true;
  state.selectable = true;
  state.selected = isSelected();
  const QModelIndex current = Grid()->currentIndex();
  // The current cell is not focused while the grid lacks the focus, which matches focusChild
  // handing over to the editor.
  state.focused = Grid()->hasFocus() && current.row() == row_ && current.column() == column_;
  return state;
}

bool GridCellAccessible::isSelected() const {
  return Grid()->selectionModel()->isSelected(Grid()->model()->index(row_, column_));
}

QList<QAccessibleInterface*> GridCellAccessible::columnHeaderCells() const {
  if (!IsRuleCell()) return {};
  // The rule cell in column 3, row 2 has its column header at (3, 0) and its row header at (0, 2).
  return {table_.GridCell(column_, 0)};
}

QList<QAccessibleInterface*> GridCellAccessible::rowHeaderCells() const {
  if (!IsRuleCell()) return {};
  return {table_.GridCell(0, row_)};
}

}  // namespace

// Every call builds a new table and registers a full set of cells; they stay registered until the
// returned object is deleted.
QAccessibleInterface* GridAccessibleFor(TStringGrid* grid) { return new GridAccessible(grid); }

}  // namespace widgets
