// The track bar.
#include "track_bar.h"

#include <QKeyEvent>

namespace widgets {

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setTickPosition(QSlider::TicksBelow);
  setTickInterval(1);
  setSingleStep(1);
  setPageStep(2);
  connect(this, &QSlider::sliderMoved, this, [this] { Fire(OnChange, this); });
}

void TTrackBar::keyPressEvent(QKeyEvent* event) {
  QSlider::keyPressEvent(event);
  if (event->isAccepted()) Fire(OnChange, this);
}

void TTrackBar::mousePressEvent(QMouseEvent* event) {
  QSlider::mousePressEvent(event);
  Fire(OnChange, this);
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event) {
  QSlider::mouseReleaseEvent(event);
  Fire(OnChange, this);
}

}  // namespace widgets
