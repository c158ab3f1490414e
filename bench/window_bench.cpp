// The window's paths: steps through the grid's own store, one tick with its refresh, a refresh
// alone, and a whole timed run from the start button to the halt.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>

#include "application.h"
#include "machine_state.h"
#include "run_to_halt.h"
#include "step_engine.h"
#include "string_grid.h"
#include "timer.h"
#include "track_bar.h"
#include "uturing.h"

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
