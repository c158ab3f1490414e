// The edit box's accessible text. With Qt's own, screen readers read "0,1,S" as "0,1," and
// "2147483647" without its last digit: its attribute runs are empty.
#include "widgets/line_edit_accessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <algorithm>

namespace widgets {
namespace {

// Answers assistive technology from the live QLineEdit: its value, state, selection, caret,
// character places and edits. No text is kept here; the name can come from a function given at
// construction. Qt reaches the text and editing parts through interface_cast. Offsets used to
// select, cut or replace text are first clamped to the text's ends, so a stale offset from a
// screen reader does no harm.
class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
 public:
  LineEditAccessible(QLineEdit* edit, std::function<QString()> name)
      : QAccessibleWidget(edit, QAccessible::EditableText), name_(std::move(name)) {}

  QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Edit()->text();
    // Calling an empty std::function would throw, so without one the widget's own name is used.
    if (t == QAccessible::Name && name_) return name_();
    return QAccessibleWidget::text(t);
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t == QAccessible::Value && !Edit()->isReadOnly()) {
      Edit()->setText(text);
    } else {
      QAccessibleWidget::setText(t, text);
    }
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // Read from the box at each query, so a later switch to read-only shows without any update
    // here.
    s.editable = !Edit()->isReadOnly();
    s.readOnly = Edit()->isReadOnly();
    s.selectableText = true;
    s.focusable = Edit()->focusPolicy() != Qt::NoFocus;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  // QAccessibleTextInterface
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // The one possible selection has index 0; any other index, or no selected text, leaves both
    // offsets at 0.
    if (index != 0 || !Edit()->hasSelectedText()) return;
    *start = Edit()->selectionStart();
    *end = Edit()->selectionEnd();
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  // A line edit holds a single selection, so adding one replaces it.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int /*index*/) override { Edit()->deselect(); }
  void setSelection(int /*index*/, int start, int end) override {
    // The ends may come in either order and become a start and a length: in "0,1,S", 9 and 2 give
    // start 2, length 3.
    const int from = Clamp(std::min(start, end));
    Edit()->setSelection(from, Clamp(std::max(start, end)) - from);
  }
  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(Clamp(position)); }
  QString text(int start, int end) const override {
    const int from = Clamp(start);
    // A start behind the end gives length 0 and an empty text; a length of -1 would make mid
    // return the rest of the text.
    return Edit()->text().mid(from, std::max(0, Clamp(end) - from));
  }
  int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
  QRect characterRect(int offset) const override {
    // No character stands before the text or past its end (the caret's place after the last one
    // has a rectangle one pixel wide).
    if (offset < 0 || offset > characterCount()) return {};
    // Measured from the text's start; a box scrolled sideways shows it further left.
    const QFontMetrics metrics(Edit()->font());
    // The text as displayed, since a password box shows mask characters of other widths.
    const QString shown = Edit()->displayText();
    const QRect area = Edit()->contentsRect().marginsRemoved(Edit()->textMargins());
    const int x = area.left() + metrics.horizontalAdvance(shown.left(Clamp(offset)));
    // In a text of 5 characters, offset 5 has no character to measure, and at(5) would read past
    // the end.
    const int width = offset < characterCount() ? metrics.horizontalAdvance(shown.at(offset)) : 1;
    const QRect local(x, area.top(), width, area.height());
    return {Edit()->mapToGlobal(local.topLeft()), local.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
  }
  // A line edit scrolls to keep its caret in view, so the caret is moved to the part's end.
  void scrollToSubstring(int /*start*/, int end) override { setCursorPosition(end); }
  // The whole text is one run without attributes: screen readers split what they read at the
  // runs' ends, and empty runs made them drop the last character.
  QString attributes(int /*offset*/, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }
  // One line holds the whole text; the other boundaries are Qt's.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    // The offset does not matter here, as there is no second line it could fall in.
    if (IsWholeLine(boundary)) return WholeText(start, end);
    return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override {
    // Nothing comes before the only line, so the answer is empty with both offsets -1.
    if (IsWholeLine(boundary)) return Nothing(start, end);
    return QAccessibleTextInterface::textBeforeOffset(offset, boundary, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override {
    if (IsWholeLine(boundary)) return Nothing(start, end);
    return QAccessibleTextInterface::textAfterOffset(offset, boundary, start, end);
  }

  // QAccessibleEditableTextInterface
  void deleteText(int start, int end) override { replaceText(start, end, {}); }
  // An empty range removes nothing, so the text is simply put in at the offset.
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    // This check also covers deleteText and insertText, which both come through here.
    if (Edit()->isReadOnly()) return;
    const int from = Clamp(std::min(start, end));
    // Edits a copy and sets it whole: replacing 2 to 3 of "0,1,S" by "0" gives "0,0,S". setText
    // moves the caret to the end and emits textChanged, but not textEdited.
    Edit()->setText(Edit()->text().replace(from, Clamp(std::max(start, end)) - from, text));
  }

 private:
  static bool IsWholeLine(QAccessible::TextBoundaryType boundary) {
    // In a box of one line, the line, the paragraph and the whole text are the same range.
    return boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary ||
           boundary == QAccessible::NoBoundary;
  }
  // The upper bound is the length and not the last index, because the caret may stand after the
  // last character: with 5 characters, 9 becomes 5 and -2 becomes 0.
  int Clamp(int offset) const { return std::clamp(offset, 0, characterCount()); }
  QString WholeText(int* start, int* end) const {
    *start = 0;
    *end = characterCount();
    return Edit()->text();
  }
  QString Nothing(int* start, int* end) const {
    *start = *end = -1;
    return {};
  }

  // May be empty. It is called at each name query, so whatever it captures must live as long as
  // this interface.
  std::function<QString()> name_;
};

}  // namespace

// The caller takes over the new interface; the edit box is only referred to.
QAccessibleInterface* LineEditAccessibleFor(QLineEdit* edit, std::function<QString()> name) {
  return new LineEditAccessible(edit, std::move(name));
}

}  // namespace widgets
