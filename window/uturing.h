// The main window: the rule grid, the tape view and counters, and the run controls.
#pragma once

#include <cstdint>

#include "core/rule_table.h"
#include "widgets/form.h"

namespace widgets {
class TButton;
class TEdit;
class TLabel;
class TPaintPacer;
class TReadOutPanel;
class TStringGrid;
class TTimer;
class TTrackBar;
}  // namespace widgets

namespace uturing {

class TFormMain final : public widgets::TForm {
  Q_OBJECT

 public:
  TFormMain();  // loads the form description, which runs FormCreate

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
  // Paints the tape box and the counters at a screen's pace while the machine runs.
  widgets::TPaintPacer* ReadOutPainting = nullptr;

  // Batches begun since the window opened; a tick that falls due inside a batch begins none.
  std::int64_t BatchesStarted() const { return batches_started_; }
  bool InBatch() const { return in_batch_; }
  // How often a running machine's read-outs are announced (10 s unless a test says otherwise).
  void SetProgressInterval(qint64 milliseconds) { progress_milliseconds_ = milliseconds; }

 protected:
  void Loaded() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class BatchPauses;

  // What a screen reader hears of a run. While the machine runs, the tape box and the counters
  // tell it nothing of their changes (the tape is read on demand), paint at a screen's pace, and
  // the read-outs are announced at a slow cadence; the end of a run is announced once the
  // read-outs show it: at once for a click on Stop between ticks, after the final refresh when
  // the batch stops the run itself.
  void PaceReadOuts(bool running);
  // What a run changes at every refresh: the tape box and the two counters.
  QList<QWidget*> ReadOutWidgets() const;
  void AnnounceProgress();
  void AnnounceRunEnd();

  bool in_batch_ = false;
  bool announce_pending_ = false;
  bool halted_ = false;  // the run that ends ended at a halt
  qint64 progress_milliseconds_;
  bool end_batch_ = false;  // Stop or closing during a batch: it ends at its next pause
  std::int64_t batches_started_ = 0;
};

extern TFormMain* FormMain;

}  // namespace uturing
