// Painting the grid's cells, and its cell editor.
#include "widgets/grid_delegate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "widgets/latin1_text.h"
#include "widgets/string_grid.h"

namespace widgets {

double ContrastRatio(const QColor& a, const QColor& b) {
  // Relative luminance as WCAG 2 defines it, from sRGB.
  const auto luminance = [](const QColor& c) {
    const auto linear = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

GridDelegate::GridDelegate(TStringGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  const QPalette& palette = option.palette;
  const bool fixed = grid_.IsFixed(index.column(), index.row());
  const bool selected = !fixed && (option.state & QStyle::State_Selected);
  painter->save();
  painter->fillRect(option.rect, fixed      ? palette.button()
                                 : selected ? palette.highlight()
                                            : palette.base());
  painter->setClipRect(option.rect);
  painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
  painter->setFont(option.font);
  const QRect text_rect = option.rect.adjusted(2, 2, 0, 0);
  painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
  // The keyboard's place: a solid frame two pixels thick along the inside of the current cell
  // while the grid has the focus, black or white, whichever stands out more from the cell's
  // fill (at least 4.5 to 1 for any fill); without the focus the cell keeps only its highlight.
  if (!fixed && (option.state & QStyle::State_HasFocus) && grid_.hasFocus()) {
    const QColor fill = selected ? palette.highlight().color() : palette.base().color();
    const QColor frame = ContrastRatio(fill, Qt::black) >= ContrastRatio(fill, Qt::white)
                             ? QColor(Qt::black)
                             : QColor(Qt::white);
    constexpr int kFrameWidth = 2;
    const QRect r = option.rect;
    painter->fillRect(QRect(r.left(), r.top(), r.width(), kFrameWidth), frame);
    painter->fillRect(QRect(r.left(), r.bottom() - kFrameWidth + 1, r.width(), kFrameWidth), frame);
    painter->fillRect(QRect(r.left(), r.top(), kFrameWidth, r.height()), frame);
    painter->fillRect(QRect(r.right() - kFrameWidth + 1, r.top(), kFrameWidth, r.height()), frame);
  }
  painter->restore();
}

QWidget* GridDelegate::createEditor(QWidget* /*viewport*/, const QStyleOptionViewItem& /*option*/,
                                    const QModelIndex& index) const {
  // A child of the grid itself, not of its viewport, so that for assistive technology the
  // editor's parent is the grid's table, which counts it among its children.
  auto* editor = new QLineEdit(&grid_);
  editor->setFrame(false);
  // Its text comes once it has the focus (see OpenEditor): screen readers take text and caret
  // events that come before the focus for a silent move of their focus.
  holding_text_ = true;
  const QPersistentModelIndex cell(index);
  connect(editor, &QLineEdit::textEdited, editor, [this, editor, cell](const QString& text) {
    const QString stored = Latin1Reading(text);
    if (stored != text) {
      const int caret = editor->cursorPosition();
      editor->setText(stored);
      editor->setCursorPosition(std::min<int>(caret, static_cast<int>(stored.size())));
    }
    grid_.model()->setData(cell, stored, Qt::EditRole);
  });
  editor_ = editor;
  return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // The view calls this again after every store write; rewriting an equal text would only
  // move the caret.
  auto* line = static_cast<QLineEdit*>(editor);
  if (holding_text_) return;
  const QString text = index.data(Qt::EditRole).toString();
  if (line->text() != text) line->setText(text);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
  model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& /*index*/) const {
  // option.rect is in the viewport's coordinates; the editor lives in the grid's.
  editor->setGeometry(QRect(grid_.viewport()->mapTo(editor->parentWidget(), option.rect.topLeft()),
                            option.rect.size()));
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& /*index*/) const {
  constexpr int kLingerMilliseconds = 3000;
  editor->hide();
  // By the slot's name: Qt keeps no call object of ours for it.
  QTimer::singleShot(kLingerMilliseconds, editor, SLOT(deleteLater()));
}

void GridDelegate::ReleaseText(QLineEdit* editor, const QModelIndex& index) {
  holding_text_ = false;
  setEditorData(editor, index);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QLineEdit*>(object);
  if (editor != nullptr && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    switch (key) {
      case Qt::Key_Escape:
        return true;  // neither closes the editor nor brings the old text back
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        grid_.LeaveEditorByKey(key);
        return true;
      default:
        break;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace widgets
