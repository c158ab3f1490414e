// The one-line edit box.
#include "widgets/edit.h"

namespace widgets {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, [this] { Fire(OnChange, this); });
}

}  // namespace widgets
