// Paints a few fast-changing widgets at a screen's pace while they are paced: a machine that
// runs at a tick a millisecond rewrites its read-outs a thousand times a second, and painting
// each of those texts cost half a core and slowed every answer to a screen reader.
#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

class QWidget;

namespace widgets {

class TPaintPacer final : public QObject {
  Q_OBJECT

 public:
  // A frame of about a screen's refresh unless asked otherwise.
  TPaintPacer(QObject* parent, QList<QWidget*> widgets, int frame_milliseconds = 16);

  // While paced, the widgets paint what they show at most once a frame; when pacing ends they
  // paint at once and follow every change again.
  void SetPaced(bool paced);
  bool Paced() const { return frame_.isActive(); }

 private:
  void PaintFrame();

  QList<QWidget*> widgets_;
  QTimer frame_;
};

}  // namespace widgets
