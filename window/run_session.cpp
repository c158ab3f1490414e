// A run of the machine as the window presents it.
#include "window/run_session.h"

#include <QString>
#include <QWidget>
#include <cassert>

#include "widgets/paint_pacer.h"
#include "widgets/read_out_panel.h"
#include "widgets/update_gate.h"
#include "widgets/user_activity.h"

namespace uturing {

TRunSession::TRunSession(widgets::TReadOutPanel& panel, widgets::TPaintPacer& painting,
                         QList<QWidget*> read_outs, const widgets::TUserActivity& activity,
                         RunPacing pacing)
    : panel_(panel),
      painting_(painting),
      read_outs_(std::move(read_outs)),
      activity_(activity),
      pacing_(pacing) {
  assert(!painting_.Paced() && "one run at a time paces the read-outs");
  painting_.SetPaced(true);
  for (QWidget* read_out : read_outs_) widgets::HoldUpdates(read_out);
  // Heard first: a screen reader then speaks the focus leaving the disabled start button.
  panel_.Announce(QStringLiteral("Maschine läuft"), widgets::Politeness::Assertive);
}

TRunSession::~TRunSession() {
  if (phase_ == RunPhase::Running) End(RunEnd::Close);
}

void TRunSession::Changed() {
  if (phase_ == RunPhase::Running) painting_.Changed();
}

void TRunSession::Refreshed() {
  if (phase_ != RunPhase::Running) return;
  if (panel_.SinceAnnouncement() < pacing_.progress_milliseconds) return;
  if (activity_.SinceLastAction() < pacing_.quiet_milliseconds) return;
  painting_.Flush();  // said as they stand, not as the last frame wrote them
  // Polite: after whatever the screen reader is saying, never over it.
  panel_.Announce(panel_.Text(), widgets::Politeness::Polite);
}

void TRunSession::End(RunEnd how) {
  assert(phase_ == RunPhase::Running && "a run ends once");
  if (phase_ != RunPhase::Running) return;
  phase_ = RunPhase::Ended;
  // Written as the machine now stands, and from now on as they change.
  painting_.SetPaced(false);
  const QString said = how == RunEnd::Halt ? QStringLiteral("Maschine hält. ")
                                           : QStringLiteral("Maschine gestoppt. ");
  panel_.Announce(said + panel_.Text(), widgets::Politeness::Assertive);
  // The result first; then each read-out tells its new text once, which a screen reader reads
  // where it has the focus.
  for (QWidget* read_out : read_outs_) widgets::ReleaseUpdates(read_out);
}

}  // namespace uturing
