// The track bar.
#include "widgets/track_bar.h"

#include <QKeyEvent>

namespace widgets {

// Reports user input on the slider through OnChange: drags arrive by sliderMoved, keys and mouse
// buttons by the overridden handlers. Those let QSlider act first, so a listener already reads the
// resulting value.
TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setTickPosition(QSlider::TicksBelow);
  setTickInterval(1);
  setSingleStep(1);
  setPageStep(2);
  connect(this, &QSlider::sliderMoved, this, [this] { Fire(OnChange, this); });
}

void TTrackBar::SetSpokenValues(std::vector<int> values, const QString& unit) {
  spoken_values_ = std::move(values);
  unit_ = unit;
}

int TTrackBar::SpokenValue(int position) const {
  const auto index = static_cast<std::size_t>(position - minimum());
  // A position below the minimum wraps to a huge index, so it is tested separately. With minimum 1
  // and values 1, 50, 100, position 2 gives 50 and position 4 gives 4.
  return position >= minimum() && index < spoken_values_.size() ? spoken_values_[index] : position;
}

QString TTrackBar::SpokenText() const {
  if (spoken_values_.empty()) return {};
  return QString::number(SpokenValue(value())) + u' ' + unit_;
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
