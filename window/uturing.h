// The main window: the rule grid, the tape view and counters, and the run controls.
#pragma once

#include <cstdint>

#include "core/rule_table.h"
#include "widgets/form.h"

namespace widgets {
class TButton;
class TEdit;
class TLabel;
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

  // Batches begun since the window opened; a tick that falls due inside a batch begins none.
  std::int64_t BatchesStarted() const { return batches_started_; }
  bool InBatch() const { return in_batch_; }

 protected:
  void Loaded() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class BatchPauses;

  // The end of a run is announced once the read-outs show it: at once for a click on Stop
  // between ticks, after the final refresh when the batch stops the run itself.
  void AnnounceRunEnd();

  bool in_batch_ = false;
  bool announce_pending_ = false;
  bool end_batch_ = false;  // Stop or closing during a batch: it ends at its next pause
  std::int64_t batches_started_ = 0;
};

extern TFormMain* FormMain;

}  // namespace uturing
