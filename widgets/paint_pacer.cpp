// The paint pacer.
#include "widgets/paint_pacer.h"

#include <QWidget>

namespace widgets {

TPaintPacer::TPaintPacer(QObject* parent, QList<QWidget*> widgets, int frame_milliseconds)
    : QObject(parent), widgets_(std::move(widgets)) {
  frame_.setInterval(frame_milliseconds);
  connect(&frame_, &QTimer::timeout, this, &TPaintPacer::PaintFrame);
}

void TPaintPacer::SetPaced(bool paced) {
  if (paced == Paced()) return;
  if (paced) {
    frame_.start();
  } else {
    frame_.stop();
  }
  // Enabling updates again has each widget repaint what it shows now.
  for (QWidget* widget : widgets_) widget->setUpdatesEnabled(!paced);
}

void TPaintPacer::PaintFrame() {
  // The changes since the last frame are painted now, in one go; then the widgets wait again.
  for (QWidget* widget : widgets_) {
    widget->setUpdatesEnabled(true);
    widget->repaint();
    widget->setUpdatesEnabled(false);
  }
}

}  // namespace widgets
