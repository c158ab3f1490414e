// A timer that ticks as precisely as the system allows. Setting its enabled flag or interval to
// the value it has changes nothing; a new interval restarts a running period.
#pragma once

#include <QObject>
#include <QTimer>

#include "widgets/events.h"

namespace widgets {

class TTimer final : public QObject {
  Q_OBJECT

 public:
  explicit TTimer(QObject* parent);

  // Enabling throws TuringError "Nicht genügend Timer verfügbar" when the system has no timer
  // to give; the timer then counts as enabled, so disabling it still works.
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  void SetInterval(int milliseconds);
  int Interval() const { return interval_; }
  // Milliseconds to the next tick while enabled, -1 otherwise.
  int RemainingTime() const { return timer_.remainingTime(); }

  TNotifyEvent OnTimer;

 private:
  void Start();

  QTimer timer_;
  bool enabled_ = false;
  int interval_ = 1000;
};

}  // namespace widgets
