// The rule grid's cell painting and cell editor.
#pragma once

#include <QColor>
#include <QPointer>
#include <QStyledItemDelegate>

class QLineEdit;

namespace widgets {

class TStringGrid;

// The contrast ratio of two colours, from 1 to 21, as WCAG 2 measures it.
double ContrastRatio(const QColor& a, const QColor& b);

// Paints cells the classic way and runs the cell editor: every change goes to the store at
// once, Escape keeps the editor open, and the keys that leave the editor act like the grid's.
class GridDelegate final : public QStyledItemDelegate {
 public:
  explicit GridDelegate(TStringGrid& grid);

  QLineEdit* Editor() const { return editor_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  QWidget* createEditor(QWidget* /*viewport*/, const QStyleOptionViewItem& /*option*/,
                        const QModelIndex& index) const override;

  void setEditorData(QWidget* editor, const QModelIndex& index) const override;

  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& /*index*/) const override;

  // A closed editor stays, hidden, for a few seconds: screen readers handle the focus's return
  // to the grid after the fact and look at the editor it came from; one already gone makes
  // them say nothing at all.
  void destroyEditor(QWidget* editor, const QModelIndex& /*index*/) const override;

  // The editor has the focus: from now on it shows the cell's text.
  void ReleaseText(QLineEdit* editor, const QModelIndex& index);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  TStringGrid& grid_;
  mutable QPointer<QLineEdit> editor_;
  mutable bool holding_text_ = false;
};

}  // namespace widgets
