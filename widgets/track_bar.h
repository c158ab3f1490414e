// A horizontal slider that notifies at every key press and mouse action on it, also when its
// position stays the same.
#pragma once

#include <QSlider>
#include <QString>
#include <vector>

#include "widgets/events.h"

namespace widgets {

class TTrackBar final : public QSlider {
  Q_OBJECT

 public:
  explicit TTrackBar(QWidget* parent);

  TNotifyEvent OnChange;

  // What each position stands for, from the lowest up (say 1, 50, 100 ms): screen readers are
  // given it as the slider's value, and as its description with the unit.
  void SetSpokenValues(std::vector<int> values, const QString& unit);
  // The value position `position` stands for; the position itself where none is given.
  int SpokenValue(int position) const;
  // "50 ms" for the present position; empty where no values are given.
  QString SpokenText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::vector<int> spoken_values_;
  QString unit_;
};

}  // namespace widgets
