// A push button whose OnClick runs a bound handler.
#pragma once

#include <QPushButton>

#include "widgets/events.h"

namespace widgets {

class TButton final : public QPushButton {
  Q_OBJECT

 public:
  explicit TButton(QWidget* parent);

  // Disabling the focused button hands the focus to its window, not to the next control.
  void SetEnabled(bool enabled);

  TNotifyEvent OnClick;

 protected:
  // Enter and keypad Enter press the focused button as Space does; Qt's own buttons take
  // them only as a dialog's default button.
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace widgets
