// The string grid's view: its keys, its clicks and what it tells assistive technology.
#include "widgets/string_grid.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "core/rule_table.h"
#include "widgets/grid_delegate.h"
#include "widgets/grid_model.h"
#include "widgets/latin1_text.h"

namespace widgets {

TStringGrid::TStringGrid(QWidget* parent)
    : QTableView(parent), model_(new GridModel(*this, cells_)), delegate_(new GridDelegate(*this)) {
  setModel(model_);
  setItemDelegate(delegate_);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setShowGrid(true);
  setGridStyle(Qt::SolidLine);
  setCornerButtonEnabled(false);
  setWordWrap(false);
  setTabKeyNavigation(false);                          // Tab leaves the grid for the next control
  setEditTriggers(QAbstractItemView::NoEditTriggers);  // the grid opens its editor itself
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setAutoScroll(false);
  selectionModel()->setCurrentIndex(model_->index(1, 1), QItemSelectionModel::ClearAndSelect);
  // A cell's accessible name is its text: every change reaches assistive technology, also the
  // ones the editor makes keystroke by keystroke.
  connect(model_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& top_left, const QModelIndex& bottom_right) {
            for (int row = top_left.row(); row <= bottom_right.row(); ++row) {
              for (int column = top_left.column(); column <= bottom_right.column(); ++column) {
                NotifyAccessible(QAccessible::NameChanged, model_->index(row, column));
              }
            }
          });
}

void TStringGrid::NotifyAccessible(QAccessible::Event type, const QModelIndex& index) {
  if (!QAccessible::isActive() || !index.isValid()) return;
  QAccessibleEvent event(this, type);
  event.setChild(AccessibleChild(index.column(), index.row()));
  QAccessible::updateAccessibility(&event);
}

QString TStringGrid::CellPlace(int column, int row) const {
  // Column 1 is the symbol "0", row 1 the state Z0.
  return FromLatin1(turing::CellName(column - 1, row - 1));
}

QString TStringGrid::EditorName() const {
  const QModelIndex current = currentIndex();
  return QStringLiteral("Bearbeitung der Regel für ") + CellPlace(current.column(), current.row());
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  // Qt tells assistive technology of the grid's own focus only after this handler; the current
  // cell's focus must follow it, or screen readers announce the bare table.
  QMetaObject::invokeMethod(this, "AnnounceCurrentCell", Qt::QueuedConnection);
}

void TStringGrid::AnnounceCurrentCell() {
  if (hasFocus()) NotifyAccessible(QAccessible::Focus, currentIndex());
}

void TStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  if (hasFocus()) NotifyAccessible(QAccessible::Focus, current);
  // Skips QTableView's own, which would announce the cell under its header-view numbering.
  QAbstractItemView::currentChanged(current, previous);  // NOLINT(bugprone-parent-virtual-call)
}

void TStringGrid::selectionChanged(const QItemSelection& selected,
                                   const QItemSelection& deselected) {
  NotifyAccessible(QAccessible::SelectionAdd, selected.indexes().value(0));
  NotifyAccessible(QAccessible::SelectionRemove, deselected.indexes().value(0));
  // NOLINTNEXTLINE(bugprone-parent-virtual-call): skips QTableView's numbering, as above
  QAbstractItemView::selectionChanged(selected, deselected);
}

void TStringGrid::SetCellSize(int col_width, int row_height, int line_width) {
  // Qt draws the grid line inside the section, so a section is a cell and its line.
  for (int c = 0; c < ColCount(); ++c) setColumnWidth(c, col_width + line_width);
  for (int r = 0; r < RowCount(); ++r) setRowHeight(r, row_height + line_width);
}

void TStringGrid::SetCellText(int column, int row, std::string_view text) {
  cells_.SetCellText(column, row, text);
  model_->CellWritten(column, row);
}

QLineEdit* TStringGrid::Editor() const {
  return state() == QAbstractItemView::EditingState ? delegate_->Editor() : nullptr;
}

void TStringGrid::OpenEditor(Opening opening) {
  const QModelIndex current = currentIndex();
  if (!current.isValid() || IsFixed(current.column(), current.row())) return;
  edit(current);
  if (QLineEdit* editor = Editor()) {
    delegate_->ReleaseText(editor, current);
    if (opening == Opening::SelectAll) {
      editor->selectAll();
    } else {
      editor->deselect();
      editor->end(false);
    }
  }
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
  if (state() == QAbstractItemView::EditingState) {
    event->ignore();  // keys the open editor passed on
    return;
  }
  const QModelIndex current = currentIndex();
  switch (event->key()) {
    case Qt::Key_Escape:
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      OpenEditor(Opening::SelectAll);
      return;
    case Qt::Key_F2:
      OpenEditor(Opening::CaretAtEnd);
      return;
    case Qt::Key_Backspace:
      if (current.isValid()) SetCellText(current.column(), current.row(), {});
      OpenEditor(Opening::CaretAtEnd);
      return;
    default:
      break;
  }
  const QString text = event->text();
  const bool command =
      event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!command && !text.isEmpty() && text.front().isPrint() && current.isValid()) {
    // The typed character replaces the cell's whole text before the editor even opens.
    model_->setData(current, text, Qt::EditRole);
    OpenEditor(Opening::CaretAtEnd);
    return;
  }
  QTableView::keyPressEvent(event);
}

void TStringGrid::LeaveEditorByKey(int key) {
  switch (key) {
    case Qt::Key_Tab:
      focusNextPrevChild(true);
      break;
    case Qt::Key_Backtab:
      focusNextPrevChild(false);
      break;
    default: {
      const CursorAction action = key == Qt::Key_Up       ? MoveUp
                                  : key == Qt::Key_Down   ? MoveDown
                                  : key == Qt::Key_PageUp ? MovePageUp
                                                          : MovePageDown;
      const QModelIndex next = moveCursor(action, Qt::NoModifier);
      selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
      break;
    }
  }
}

QModelIndex TStringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers /*modifiers*/) {
  constexpr int kPageRows = 5;
  const QModelIndex current = currentIndex();
  int row = current.isValid() ? current.row() : 1;
  int column = current.isValid() ? current.column() : 1;
  switch (action) {
    case MoveUp:
      --row;
      break;
    case MoveDown:
      ++row;
      break;
    case MoveLeft:
      --column;
      break;
    case MoveRight:
      ++column;
      break;
    case MoveHome:
      column = 1;
      break;
    case MoveEnd:
      column = ColCount() - 1;
      break;
    case MovePageUp:
      row -= kPageRows;
      break;
    case MovePageDown:
      row += kPageRows;
      break;
    case MoveNext:
    case MovePrevious:
      break;
  }
  return model_->index(std::clamp(row, 1, RowCount() - 1), std::clamp(column, 1, ColCount() - 1));
}

void TStringGrid::ClickCell(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !index.isValid() ||
      IsFixed(index.column(), index.row())) {
    setFocus(Qt::MouseFocusReason);
    event->accept();
    return;
  }
  if (index == currentIndex()) {
    OpenEditor(Opening::SelectAll);
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

void TStringGrid::mousePressEvent(QMouseEvent* event) { ClickCell(event); }

// The second click of a quick pair arrives as a double click; it counts as a click.
void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) { ClickCell(event); }

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
  // With in-place editing the mouse selects no block: dragging does nothing.
  if (event->buttons() != Qt::NoButton) {
    event->accept();
    return;
  }
  QTableView::mouseMoveEvent(event);
}

}  // namespace widgets
