// The push button.
#include "button.h"

namespace widgets {

TButton::TButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] { Fire(OnClick, this); });
}

void TButton::SetEnabled(bool enabled) {
  if (!enabled && hasFocus()) window()->setFocus(Qt::OtherFocusReason);
  setEnabled(enabled);
}

}  // namespace widgets
