// The main window: the rule grid, the tape view and counters, and the run controls.
#pragma once

#include <cstdint>

#include "form.h"
#include "rule_table.h"

namespace widgets {
class TButton;
class TEdit;
class TLabel;
class TStringGrid;
class TTimer;
class TTrackBar;
}  // namespace widgets

namespace uturing {

class TFormMain final : public widgets::TForm {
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

 protected:
  void Loaded() override;
};

extern TFormMain* FormMain;

}  // namespace uturing
