// The window's paths: steps through the grid's own store, one tick with its refresh, a refresh
// alone, and a whole timed run from the start button to the halt.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "bench/run_to_halt.h"
#include "core/machine_state.h"
#include "core/paced_batch.h"
#include "core/step_engine.h"
#include "widgets/application.h"
#include "widgets/button.h"
#include "widgets/edit.h"
#include "widgets/string_grid.h"
#include "widgets/timer.h"
#include "widgets/track_bar.h"
#include "window/uturing.h"

namespace {

std::unique_ptr<uturing::TFormMain> NewForm() {
  auto form = std::make_unique<uturing::TFormMain>();
  form->show();
  return form;
}

void BM_RunStepsWindowGrid(benchmark::State& state) {
  const auto form = NewForm();
  bench::RunToHalt(state, *form->Tafel);
}
BENCHMARK(BM_RunStepsWindowGrid)->Unit(benchmark::kMillisecond);

void BM_RenderState(benchmark::State& state) {
  const auto form = NewForm();
  for (auto _ : state) form->RenderState(nullptr);
}
BENCHMARK(BM_RenderState)->Unit(benchmark::kMicrosecond);

// One timer tick at 1 step per tick: the batch and the refresh of all three read-outs.
void BM_TickOneStep(benchmark::State& state) {
  const auto form = NewForm();
  turing::StepsPerTick = 1;
  for (auto _ : state) {
    form->TuringUpdate(nullptr);
    if (turing::State == 0 && turing::StepCount > 1) form->Reset(nullptr);
  }
}
BENCHMARK(BM_TickOneStep)->Unit(benchmark::kMicrosecond);

// From StartTimer to the halt of the default program at 1 ms and 100,000 steps per tick,
// through the real timer and message loop.
void BM_StartToHalt(benchmark::State& state) {
  const auto form = NewForm();
  form->tbDelay->setValue(1);
  form->tbDelayChange(nullptr);  // 1 ms
  for (auto _ : state) {
    form->Reset(nullptr);
    turing::StepsPerTick = 100000;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (!form->TuringTimer->Enabled()) loop.quit();
    });
    poll.start(0);
    form->StartTimer(nullptr);
    loop.exec();
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
    if (turing::StepCount != bench::kHaltSteps) state.SkipWithError("did not halt where expected");
  }
}
BENCHMARK(BM_StartToHalt)->UseManualTime()->Unit(benchmark::kMillisecond);

// How many ticks the 1 ms timer delivers in a second of a run at 1 step per tick.
void BM_TicksPerSecondAt1ms(benchmark::State& state) {
  const auto form = NewForm();
  form->tbDelay->setValue(1);
  form->tbDelayChange(nullptr);
  for (auto _ : state) {
    form->Reset(nullptr);
    turing::StepsPerTick = 1;
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    form->StartTimer(nullptr);
    loop.exec();
    form->StopTimer(nullptr);
    state.counters["ticks_per_second"] = static_cast<double>(turing::StepCount);
  }
}
BENCHMARK(BM_TicksPerSecondAt1ms)->Iterations(1)->Unit(benchmark::kMillisecond);

// A machine the engine cannot shortcut: Z1 on a 0 stays on it for ever.
void LoadEndlessMachine(uturing::TFormMain& form) {
  form.Reset(nullptr);
  form.Tafel->SetCellText(1, 2, "0,1,S");
}

// During one long batch, started by the real timer and stopped after a second by a click that
// another thread posts at that moment: the longest stretch without handling events (measured
// by a timer that fires whenever the window handles events), and the time from the click to
// the stopped machine.
void BM_LongBatchAnswers(benchmark::State& state) {
  const auto form = NewForm();
  LoadEndlessMachine(*form);
  form->tbDelay->setValue(1);
  form->tbDelayChange(nullptr);
  using Clock = std::chrono::steady_clock;
  double longest_gap_ms = 0;
  double stop_ms = 0;
  for (auto _ : state) {
    form->Reset(nullptr);
    form->Tafel->SetCellText(1, 2, "0,1,S");
    turing::StepsPerTick = 2147483647;
    Clock::time_point last = Clock::now();
    double gap_ms = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      if (form->InBatch()) {
        gap_ms = std::max(gap_ms, std::chrono::duration<double, std::milli>(now - last).count());
      }
      last = now;
    });
    beat.start(0);
    Clock::time_point clicked;
    std::thread user([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      clicked = Clock::now();
      const QPointF centre = QRectF(form->BtnStop->rect()).center();
      const QPointF global = form->BtnStop->mapToGlobal(centre);
      QCoreApplication::postEvent(
          form->BtnStop, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                         Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(
          form->BtnStop, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                         Qt::NoButton, Qt::NoModifier));
    });
    Clock::time_point stopped;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (!form->TuringTimer->Enabled() && !form->InBatch()) {
        stopped = Clock::now();
        loop.quit();
      }
    });
    poll.start(0);
    form->StartTimer(nullptr);
    loop.exec();
    user.join();
    if (form->BatchesStarted() == 0 || turing::StepCount <= 1) state.SkipWithError("no batch ran");
    longest_gap_ms = std::max(longest_gap_ms, gap_ms);
    stop_ms =
        std::max(stop_ms, std::chrono::duration<double, std::milli>(stopped - clicked).count());
  }
  state.counters["longest_gap_ms"] = longest_gap_ms;
  state.counters["stop_to_stopped_ms"] = stop_ms;
}
BENCHMARK(BM_LongBatchAnswers)->Iterations(5)->Unit(benchmark::kMillisecond);

// Steps per second of one long batch with its pauses (each handles the window's pending events)
// against the same steps in one unpaused call.
class WindowPauses final : public turing::BatchHooks {
 public:
  bool Pause() override {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return true;
  }
  void Refresh() override {
    if (form != nullptr) form->RenderState(nullptr);
  }
  uturing::TFormMain* form = nullptr;
};

void BM_LongBatchPaused(benchmark::State& state) {
  const auto form = NewForm();
  WindowPauses pauses;
  pauses.form = form.get();
  const bool paced = state.range(0) == 1;
  for (auto _ : state) {
    LoadEndlessMachine(*form);
    turing::StepsPerTick = 400000000;
    if (paced) {
      static_cast<void>(turing::RunPacedBatch(*form->Tafel, pauses));
    } else {
      static_cast<void>(turing::RunSteps(*form->Tafel));
    }
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t{400000000});
  state.SetLabel(paced ? "paused" : "one call");
}
BENCHMARK(BM_LongBatchPaused)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt_application(argc, argv);
  widgets::TApplication application;
  application.SetTitle(QStringLiteral("Turing-Maschine"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
