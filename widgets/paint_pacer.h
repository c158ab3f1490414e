// Paints a few fast-changing widgets at a screen's pace while they are paced: a machine that
// runs at a tick a millisecond rewrites its read-outs a thousand times a second, and painting
// each of those texts cost half a core and slowed every answer to a screen reader. Only what
// changed is painted, at most once a frame, and nothing at all while nothing changes: a slow
// run wakes the window at its ticks only.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class QWidget;

namespace widgets {

class TPaintPacer final : public QObject {
  Q_OBJECT

 public:
  // A frame of about a screen's refresh unless asked otherwise.
  TPaintPacer(QObject* parent, const QList<QWidget*>& widgets, int frame_milliseconds = 16);

  // While paced, the widgets paint what they show only through Changed, at most once a frame;
  // when pacing ends they paint at once and follow every change again.
  void SetPaced(bool paced);
  bool Paced() const { return paced_; }
  // What `widget` shows changed: while paced, it is painted with the next frame.
  void Changed(QWidget* widget);
  // Whether a frame is due to paint changed widgets.
  bool FramePending() const { return frame_.isActive(); }

 private:
  void PaintFrame();

  struct Entry {
    QWidget* widget;
    bool changed;
  };
  QList<Entry> widgets_;
  bool paced_ = false;
  int frame_milliseconds_;
  QTimer frame_;
  QElapsedTimer since_frame_;
};

}  // namespace widgets
