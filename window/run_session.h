// One run of the machine, from Start to its end, as the window presents it: while it runs the
// read-outs (the tape box and the counters) tell assistive technology nothing of their changes
// and are written at a screen's pace, and their text is announced every so often, though never
// while the user is acting; its end, whichever way it comes, is announced once with the read-outs
// as they then stand, and gives the read-outs back. Nothing else touches the holds, the pacing or
// the run's announcements.
#pragma once

#include <QList>
#include <QtGlobal>

class QWidget;

namespace widgets {
class TPaintPacer;
class TReadOutPanel;
class TUserActivity;
}  // namespace widgets

namespace uturing {

// How a run ended.
enum class RunEnd {
  Halt,     // the machine entered state 0
  Stop,     // the user pressed Stop, between ticks or in a long batch's pause
  Failure,  // a step failed and was reported
  Close,    // the window closed (the close button, SIGTERM, the session's end)
};

enum class RunPhase { Running, Ended };

// Tuned values of a run's announcements.
struct RunPacing {
  // The read-outs of a running machine are announced this often: as often as screen readers
  // report a progress bar's progress.
  qint64 progress_milliseconds = 10000;
  // A periodic announcement waits this long after the user's last key, click or focus change:
  // screen readers speak an announcement over whatever they were saying, and the user's own
  // feedback (a focus, a where-am-I) takes a second or two to speak.
  qint64 quiet_milliseconds = 2000;
};

class TRunSession final {
 public:
  // The run begins: holds and paces `read_outs` and announces that the machine runs.
  TRunSession(widgets::TReadOutPanel& panel, widgets::TPaintPacer& painting,
              QList<QWidget*> read_outs, const widgets::TUserActivity& activity, RunPacing pacing);
  // A run that is dropped without an end ends as closed.
  ~TRunSession();
  TRunSession(const TRunSession&) = delete;
  TRunSession& operator=(const TRunSession&) = delete;

  // The machine moved on: the read-outs are written with the next frame.
  void Changed();
  // The read-outs were refreshed while running: announced if one is due and the user is quiet.
  void Refreshed();
  // Ends the run, once: announces how it ended with the read-outs as they stand and gives them
  // back to assistive technology and to painting.
  void End(RunEnd how);

 private:
  widgets::TReadOutPanel& panel_;
  widgets::TPaintPacer& painting_;
  QList<QWidget*> read_outs_;
  const widgets::TUserActivity& activity_;
  RunPacing pacing_;
  RunPhase phase_ = RunPhase::Running;
};

}  // namespace uturing
