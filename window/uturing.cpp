// The main window's start-up, read-outs and run-control handlers.
#include "window/uturing.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <cassert>

#include "core/conversion.h"
#include "core/machine_state.h"
#include "core/paced_batch.h"
#include "core/start_inscription.h"
#include "core/step_engine.h"
#include "core/tape_view.h"
#include "widgets/button.h"
#include "widgets/edit.h"
#include "widgets/label.h"
#include "widgets/latin1_text.h"
#include "widgets/paint_pacer.h"
#include "widgets/read_out_panel.h"
#include "widgets/string_grid.h"
#include "widgets/timer.h"
#include "widgets/track_bar.h"
#include "widgets/user_activity.h"
#include "window/form_main_description.h"

namespace uturing {

TFormMain* FormMain = nullptr;

namespace {

// Timer interval for each delay slider position 1 to 5.
constexpr int kDelayMilliseconds[] = {1, 50, 100, 500, 1000};

}  // namespace

// A long batch's pauses: the window handles what is pending (repaints, clicks, keys, closing),
// and the batch goes on unless Stop or closing asked it to end.
class TFormMain::BatchPauses final : public turing::BatchHooks {
 public:
  explicit BatchPauses(TFormMain& form) : form_(form) {}
  bool Pause() override {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !form_.end_batch_;
  }
  void Refresh() override {
    form_.RenderState(nullptr);
    if (form_.run_) form_.run_->Refreshed();
  }

 private:
  TFormMain& form_;
};

TFormMain::TFormMain() {
  auto bind = [this](void (TFormMain::*handler)(QObject*)) {
    return [this, handler](QObject* sender) { (this->*handler)(sender); };
  };
  Load(FormMainDescription(), {
                                  {"FormCreate", bind(&TFormMain::FormCreate)},
                                  {"StartTimer", bind(&TFormMain::StartTimer)},
                                  {"StopTimer", bind(&TFormMain::StopTimer)},
                                  {"Reset", bind(&TFormMain::Reset)},
                                  {"TuringUpdate", bind(&TFormMain::TuringUpdate)},
                                  {"tbDelayChange", bind(&TFormMain::tbDelayChange)},
                                  {"ChangeSettings", bind(&TFormMain::ChangeSettings)},
                              });
}

void TFormMain::Loaded() {
  Tafel = Control<widgets::TStringGrid>("Tafel");
  BtnStart = Control<widgets::TButton>("BtnStart");
  BtnStop = Control<widgets::TButton>("BtnStop");
  tbDelay = Control<widgets::TTrackBar>("tbDelay");
  edtRender = Control<widgets::TEdit>("edtRender");
  BtnReset = Control<widgets::TButton>("BtnReset");
  StartText = Control<widgets::TEdit>("StartText");
  Band = Control<widgets::TEdit>("Band");
  lblCounter = Control<widgets::TLabel>("lblCounter");
  lblOnes = Control<widgets::TLabel>("lblOnes");
  TuringTimer = Control<widgets::TTimer>("TuringTimer");
  ReadOuts = new widgets::TReadOutPanel(this, {lblCounter, lblOnes});
  ReadOutPainting = new widgets::TPaintPacer(this, [this] { WriteReadOuts(); });
  UserActivity = new widgets::TUserActivity(this);
  tbDelay->SetSpokenValues({std::begin(kDelayMilliseconds), std::end(kDelayMilliseconds)},
                           QStringLiteral("ms"));
}

// The run ends with its window, while the read-outs and the announcer still exist.
TFormMain::~TFormMain() { run_.reset(); }

void TFormMain::FormCreate(QObject* Sender) {
  turing::FillDefaultProgram(*Tafel);
  Reset(Sender);
  turing::StepsPerTick = 1;
  RenderState(Sender);
}

void TFormMain::RenderState(QObject* /*Sender*/) {
  assert(Band != nullptr && lblCounter != nullptr && lblOnes != nullptr && "the form is loaded");
  // A running machine's read-outs are written at a screen's pace.
  if (run_) {
    run_->Changed();
  } else {
    WriteReadOuts();
  }
}

void TFormMain::WriteReadOuts() {
  // Only what changed is written: an equal text would still repaint and tell its change.
  const turing::TapeWindowText line = turing::TapeWindow();
  const QString tape = widgets::FromLatin1({line.data(), line.size()});
  if (Band->text() != tape) {
    Band->setText(tape);
    Band->setCursorPosition(0);  // show the line from its start, where the head is
  }
  const auto caption = [](widgets::TLabel* label, const QString& text) {
    if (label->text() != text) label->SetCaption(text);
  };
  caption(lblCounter, QStringLiteral("Schritte: ") +
                          QString::number(static_cast<qlonglong>(turing::StepCount)));
  caption(lblOnes, QStringLiteral("Anzahl '1': ") + QString::number(turing::CountOnes()));
  if (ReadOuts != nullptr) ReadOuts->FollowLabels();
}

QList<QWidget*> TFormMain::ReadOutWidgets() const { return {Band, lblCounter, lblOnes}; }

void TFormMain::EndRun(RunEnd how) {
  if (!run_) return;
  // Taken off the form first: whatever the end sets off sees no run going on.
  const std::unique_ptr<TRunSession> run = std::move(run_);
  run->End(how);
}

turing::TMachineAction TFormMain::LookupAction(std::uint8_t symbol, std::uint8_t state) const {
  return turing::LookupAction(*Tafel, symbol, state);
}

void TFormMain::StartTimer(QObject* /*Sender*/) {
  if (!run_) {
    run_ = std::make_unique<TRunSession>(*ReadOuts, *ReadOutPainting, ReadOutWidgets(),
                                         *UserActivity, run_pacing_);
  }
  BtnStart->SetEnabled(false);
  BtnReset->SetEnabled(false);
  TuringTimer->SetEnabled(true);
}

void TFormMain::StopMachine() {
  if (in_batch_) end_batch_ = true;
  BtnStart->SetEnabled(true);
  BtnReset->SetEnabled(true);
  TuringTimer->SetEnabled(false);
}

void TFormMain::StopRun(RunEnd how) {
  StopMachine();
  // In a long batch's pause the machine stands at a step boundary, where the batch ends: the
  // read-outs show that before the end is announced.
  if (run_ && in_batch_) RenderState(this);
  EndRun(how);
}

void TFormMain::StopTimer(QObject* /*Sender*/) { StopRun(RunEnd::Stop); }

void TFormMain::Reset(QObject* Sender) {
  turing::ResetMachine();
  try {
    turing::WriteStartInscription(widgets::ToLatin1(StartText->text()));
  } catch (...) {
    RenderState(Sender);  // the refused inscription leaves the plain reset tape on show
    throw;
  }
  RenderState(Sender);
  // The button's reset is heard; the one before the window opens is not.
  if (isVisible()) ReadOuts->Announce(ReadOuts->Text(), widgets::Politeness::Assertive);
}

void TFormMain::TuringUpdate(QObject* Sender) {
  // A tick that falls due during a long batch's pause starts no second batch inside it.
  if (in_batch_) return;
  in_batch_ = true;
  end_batch_ = false;
  ++batches_started_;
  struct BatchEnd {
    bool& in_batch;
    ~BatchEnd() { in_batch = false; }
  } batch_end{in_batch_};
  bool halted = false;
  try {
    BatchPauses pauses(*this);
    // A screen reader asks the window many questions for every key; each waits for a pause.
    turing::BatchPacing pacing;
    if (QAccessible::isActive()) pacing.pause_every = std::chrono::milliseconds(1);
    halted = turing::RunPacedBatch(*Tafel, pauses, pacing);
  } catch (...) {
    // Stop first, so no further tick fails again behind the report, and show the machine as
    // the steps before the failing one left it.
    StopMachine();
    RenderState(Sender);
    EndRun(RunEnd::Failure);
    throw;
  }
  if (halted) StopMachine();
  RenderState(Sender);
  if (halted) {
    EndRun(RunEnd::Halt);
  } else if (run_) {
    run_->Refreshed();
  }
}

void TFormMain::closeEvent(QCloseEvent* event) {
  // The machine stops with its window; a batch running in a pause ends there, so that the
  // message loop can finish.
  if (TuringTimer->Enabled() || in_batch_ || run_) StopRun(RunEnd::Close);
  widgets::TForm::closeEvent(event);
}

void TFormMain::tbDelayChange(QObject* /*Sender*/) {
  const int position = tbDelay->value();
  if (position >= 1 && position <= 5) TuringTimer->SetInterval(kDelayMilliseconds[position - 1]);
}

void TFormMain::ChangeSettings(QObject* /*Sender*/) {
  turing::StepsPerTick = turing::LenientStrToInt(widgets::ToLatin1(edtRender->text())).value;
}

}  // namespace uturing
