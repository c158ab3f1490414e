// The push button.
#include "widgets/button.h"

#include <QKeyEvent>

namespace widgets {

// Funnels mouse, Space and Enter presses through Qt's clicked signal into OnClick.
TButton::TButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] { Fire(OnClick, this); });
}

void TButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // A held key presses once; its repeats are swallowed.
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void TButton::SetEnabled(bool enabled) {
  // Done before disabling, since Qt would otherwise pass the focus to the next control.
  if (!enabled && hasFocus()) window()->setFocus(Qt::OtherFocusReason);
  setEnabled(enabled);
}

}  // namespace widgets
