// The self-sizing label.
#include "widgets/label.h"

namespace widgets {

// Shows captions literally, without reading markup, and refits the label to its size hint at each
// SetCaption.
TLabel::TLabel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  resize(sizeHint());
}

}  // namespace widgets
