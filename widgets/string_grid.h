// The string grid: a table of 8-bit cell texts in our own store, shown and edited through a Qt
// table view. Row 0 and column 0 are fixed header cells; the rest are editable cells. The store
// is what the machine reads; every keystroke in the cell editor reaches it at once.
#pragma once

#include <QAccessible>
#include <QTableView>
#include <string_view>

#include "core/cell_reader.h"
#include "core/cell_table.h"

class QLineEdit;

namespace widgets {

class GridModel;
class GridDelegate;

class TStringGrid final : public QTableView, public turing::CellReader, public turing::CellWriter {
  Q_OBJECT

 public:
  explicit TStringGrid(QWidget* parent);

  // Cells are drawn col_width x row_height with a grid line of line_width after each.
  void SetCellSize(int col_width, int row_height, int line_width);

  std::string_view CellText(int column, int row) const override {
    return cells_.CellText(column, row);
  }
  void SetCellText(int column, int row, std::string_view text) override;

  int ColCount() const { return turing::kTableColumns; }
  int RowCount() const { return turing::kTableRows; }
  bool IsFixed(int column, int row) const { return column < 1 || row < 1; }
  // The number of cell (column, row) among the grid's accessible children: row by row.
  int AccessibleChild(int column, int row) const { return row * ColCount() + column; }

  // The cell editor while it is open, nullptr otherwise.
  QLineEdit* Editor() const;

  // "Zustand Z1, Zeichen 0": a rule cell's place, as its row and column headers name it.
  QString CellPlace(int column, int row) const;
  // What assistive technology calls the open editor: the rule of the current cell.
  QString EditorName() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  // Focus and selection reach assistive technology numbered as the grid's accessible children
  // are (row by row over all cells), not as QTableView numbers them (with its hidden headers).
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  friend class GridDelegate;
  enum class Opening { SelectAll, CaretAtEnd };

  void OpenEditor(Opening opening);
  void ClickCell(QMouseEvent* event);
  // Called by the editor for the keys that close it.
  void LeaveEditorByKey(int key);
  void NotifyAccessible(QAccessible::Event type, const QModelIndex& index);
  // The current cell's focus, for assistive technology, while the grid has the focus.
  Q_INVOKABLE void AnnounceCurrentCell();

  turing::CellTable cells_;
  GridModel* model_;
  GridDelegate* delegate_;
};

}  // namespace widgets
