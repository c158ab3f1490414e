// Writes a few fast-changing widgets at a screen's pace while they are paced: a machine that
// runs at a tick a millisecond would rewrite its read-outs a thousand times a second, and
// painting each of those texts cost half a core and slowed every answer to a screen reader. The
// writer runs at most once a frame, the first change after a quiet spell at once, and not at
// all while nothing changes: a slow run wakes the window at its ticks only. The widgets
// themselves paint as Qt asks, whenever it asks (an expose, a repaint of what lies under them),
// so they always show what they hold, which is never more than a frame behind.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace widgets {

class TPaintPacer final : public QObject {
  Q_OBJECT

 public:
  // `write` writes the widgets as things now stand. A frame of about a screen's refresh unless
  // asked otherwise.
  TPaintPacer(QObject* parent, std::function<void()> write, int frame_milliseconds = 16);

  // While paced, a change is written with the next frame; when pacing ends, what is due is
  // written at once, and every later change is written as it comes.
  void SetPaced(bool paced);
  bool Paced() const { return paced_; }
  // Things changed: written now, or while paced with the next frame.
  void Changed();
  // Writes now what is due with the next frame, if anything.
  void Flush();
  // Whether a frame is due to write a change.
  bool FramePending() const { return frame_.isActive(); }

 private:
  void Write();

  std::function<void()> write_;
  bool paced_ = false;
  int frame_milliseconds_;
  QTimer frame_;
  QElapsedTimer since_write_;
};

}  // namespace widgets
