// A label that sizes itself to its caption, keeping its left and top.
#pragma once

#include <QLabel>

namespace widgets {

class TLabel final : public QLabel {
  Q_OBJECT

 public:
  explicit TLabel(QWidget* parent);

  void SetCaption(const QString& caption);
};

}  // namespace widgets
