// The timer.
#include "widgets/timer.h"

#include "core/turing_error.h"

namespace widgets {

TTimer::TTimer(QObject* parent) : QObject(parent) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Fire(OnTimer, this); });
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) {
    Start();
  } else {
    timer_.stop();
  }
}

void TTimer::SetInterval(int milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  if (enabled_) {
    Start();
  } else {
    timer_.setInterval(interval_);
  }
}

void TTimer::Start() {
  timer_.start(interval_);
  // Qt hands out timer ids from 1 on; 0 or less means the system gave none.
  if (timer_.timerId() <= 0) throw turing::TuringError("Nicht genügend Timer verfügbar");
}

}  // namespace widgets
