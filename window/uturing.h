// The main window: the rule grid, the tape view and counters, and the run controls.
#pragma once

#include <cstdint>
#include <memory>

#include "core/rule_table.h"
#include "widgets/form.h"
#include "window/run_session.h"

namespace widgets {
class TButton;
class TEdit;
class TLabel;
class TPaintPacer;
class TReadOutPanel;
class TStringGrid;
class TTimer;
class TTrackBar;
class TUserActivity;
}  // namespace widgets

namespace uturing {

class TFormMain final : public widgets::TForm {
  Q_OBJECT

 public:
  TFormMain();  // loads the form description, which runs FormCreate
  ~TFormMain() override;

  void FormCreate(QObject* Sender);
  void RenderState(QObject* Sender);
  turing::TMachineAction LookupAction(std::uint8_t symbol, std::uint8_t state) const;

  void StartTimer(QObject* Sender);
  void StopTimer(QObject* Sender);
  void Reset(QObject* Sender);
  void TuringUpdate(QObject* Sender);
  void tbDelayChange(QObject* Sender);
  void ChangeSettings(QObject* Sender);

  widgets::TStringGrid* Tafel = nullptr;
  widgets::TButton* BtnStart = nullptr;
  widgets::TButton* BtnStop = nullptr;
  widgets::TTrackBar* tbDelay = nullptr;
  widgets::TEdit* edtRender = nullptr;
  widgets::TButton* BtnReset = nullptr;
  widgets::TEdit* StartText = nullptr;
  widgets::TEdit* Band = nullptr;
  widgets::TLabel* lblCounter = nullptr;
  widgets::TLabel* lblOnes = nullptr;
  widgets::TTimer* TuringTimer = nullptr;
  // What a screen reader reads of the counters: on demand, and once when a run ends.
  widgets::TReadOutPanel* ReadOuts = nullptr;
  // Writes the tape box and the counters at a screen's pace while the machine runs.
  widgets::TPaintPacer* ReadOutPainting = nullptr;
  // When the user last pressed a key, clicked or moved the focus.
  widgets::TUserActivity* UserActivity = nullptr;

  // Batches begun since the window opened; a tick that falls due inside a batch begins none.
  std::int64_t BatchesStarted() const { return batches_started_; }
  bool InBatch() const { return in_batch_; }
  // The run going on, if any.
  const TRunSession* Run() const { return run_.get(); }
  // How a running machine's read-outs are announced (every 10 s, 2 s after the user's last
  // action, unless a test says otherwise); taken by the next run.
  void SetRunPacing(RunPacing pacing) { run_pacing_ = pacing; }

 protected:
  void Loaded() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class BatchPauses;

  // What a run changes at every refresh: the tape box and the two counters.
  QList<QWidget*> ReadOutWidgets() const;
  // Writes them as the machine stands, each only where it changed.
  void WriteReadOuts();
  // The stopped state: start and reset enabled, the timer off; a batch in a pause ends there.
  void StopMachine();
  // Ends the run going on, if any, with the read-outs as they stand.
  void EndRun(RunEnd how);
  // The stopped state and the end of the run, for Stop and closing: a batch in a pause shows
  // where it stands first.
  void StopRun(RunEnd how);

  std::unique_ptr<TRunSession> run_;
  RunPacing run_pacing_;
  bool in_batch_ = false;
  bool end_batch_ = false;  // Stop or closing during a batch: it ends at its next pause
  std::int64_t batches_started_ = 0;
};

extern TFormMain* FormMain;

}  // namespace uturing
