// The paint pacer.
#include "widgets/paint_pacer.h"

#include <utility>

namespace widgets {

TPaintPacer::TPaintPacer(QObject* parent, std::function<void()> write, int frame_milliseconds)
    : QObject(parent), write_(std::move(write)), frame_milliseconds_(frame_milliseconds) {
  frame_.setSingleShot(true);
  frame_.setTimerType(Qt::PreciseTimer);
  connect(&frame_, &QTimer::timeout, this, &TPaintPacer::Write);
}

void TPaintPacer::SetPaced(bool paced) {
  if (paced == paced_) return;
  if (!paced) Flush();
  paced_ = paced;
  since_write_.invalidate();
}

void TPaintPacer::Changed() {
  if (!paced_) {
    write_();
    return;
  }
  if (frame_.isActive()) return;  // the frame writes things as they then stand
  // The first change after a quiet spell is written at once; later ones wait for the frame.
  const qint64 since = since_write_.isValid() ? since_write_.elapsed() : frame_milliseconds_;
  if (since >= frame_milliseconds_) {
    Write();
  } else {
    frame_.start(static_cast<int>(frame_milliseconds_ - since));
  }
}

void TPaintPacer::Flush() {
  if (!frame_.isActive()) return;
  frame_.stop();
  Write();
}

void TPaintPacer::Write() {
  since_write_.start();
  write_();
}

}  // namespace widgets
