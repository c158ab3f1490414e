// The paint pacer.
#include "widgets/paint_pacer.h"

#include <QWidget>
#include <algorithm>

namespace widgets {

TPaintPacer::TPaintPacer(QObject* parent, const QList<QWidget*>& widgets, int frame_milliseconds)
    : QObject(parent), frame_milliseconds_(frame_milliseconds) {
  for (QWidget* widget : widgets) widgets_.append({widget, false});
  frame_.setSingleShot(true);
  frame_.setTimerType(Qt::PreciseTimer);
  connect(&frame_, &QTimer::timeout, this, &TPaintPacer::PaintFrame);
}

void TPaintPacer::SetPaced(bool paced) {
  if (paced == paced_) return;
  paced_ = paced;
  frame_.stop();
  since_frame_.invalidate();
  // Enabling updates again has each widget repaint what it shows now.
  for (Entry& entry : widgets_) {
    entry.changed = false;
    entry.widget->setUpdatesEnabled(!paced);
  }
}

void TPaintPacer::Changed(QWidget* widget) {
  if (!paced_) return;
  const auto found = std::find_if(widgets_.begin(), widgets_.end(),
                                  [widget](const Entry& entry) { return entry.widget == widget; });
  if (found == widgets_.end()) return;
  found->changed = true;
  if (frame_.isActive()) return;
  // The first change after a quiet spell is painted at once; later ones wait for the frame.
  const qint64 since = since_frame_.isValid() ? since_frame_.elapsed() : frame_milliseconds_;
  frame_.start(static_cast<int>(std::max<qint64>(0, frame_milliseconds_ - since)));
}

void TPaintPacer::PaintFrame() {
  since_frame_.start();
  for (Entry& entry : widgets_) {
    if (!entry.changed) continue;
    entry.changed = false;
    entry.widget->setUpdatesEnabled(true);
    entry.widget->repaint();
    entry.widget->setUpdatesEnabled(false);
  }
}

}  // namespace widgets
