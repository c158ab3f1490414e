// A horizontal slider that notifies at every key press and mouse action on it, also when its
// position stays the same.
#pragma once

#include <QSlider>

#include "events.h"

namespace widgets {

class TTrackBar final : public QSlider {
 public:
  explicit TTrackBar(QWidget* parent);

  TNotifyEvent OnChange;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace widgets
