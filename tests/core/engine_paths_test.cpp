// Which paths the engine's steps take on known machines, with the chooser timed by a clock that
// charges each path a fixed cost: the block machine must carry the machines it pays on, and the
// counts must add up to the steps made. No real time is measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

#include "bench/corpus.h"
#include "core/cell_table.h"
#include "core/engine/engine_clock.h"
#include "core/engine/path_chooser.h"
#include "core/machine_state.h"
#include "core/rule_table.h"
#include "core/step_engine.h"
#include "core/turing_error.h"
#include "tests/support/known_machines.h"
#include "tests/support/scripted_clocks.h"

namespace turing {
namespace {

const known::Machine& CorpusMachine(std::string_view name) {
  for (const known::Machine& m : bench::kCorpus) {
    if (m.name == name) return m;
  }
  ADD_FAILURE() << "no machine " << name;
  return known::kDefault;
}

// A machine's first 2^22 steps (or all, if fewer) at one fixed block size, from cold.
EngineStats FirstStepsAtSize(const known::Machine& machine, int size) {
  CellTable rules;
  known::Load(machine, rules);
  ResetMachine();
  StepEngine engine;
  engine.SetOptions({true, size});
  const std::int32_t steps = std::min<std::int32_t>(machine.steps, 1 << 22);
  EXPECT_EQ(engine.Run(rules, steps).steps, steps);
  return engine.Stats();
}

struct PathCase {
  const known::Machine* machine;
  double block_share;  // of all steps in block windows, at least
  double chain_share;  // of all steps in chain steps, at least
};

TEST(EnginePaths, KnownMachinesRunOnTheBlockMachine) {
  const PathCase cases[] = {
      {&known::kDefault, 0.95, 0.9},
      {&known::kChampion, 0.9, 0.85},
      {&CorpusMachine("period 3 2"), 0.95, 0.9},  // a bouncer whose tape repeats every 3 cells
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.machine->name);
    CellTable rules;
    known::Load(*c.machine, rules);
    ResetMachine();
    StepEngine engine;
    scripted::CostModelClock clock(engine);
    engine.SetClock(&clock);
    const RunResult r = engine.Run(rules, c.machine->steps);
    ASSERT_EQ(r.steps, c.machine->steps);
    const EngineStats s = engine.Stats();
    EXPECT_EQ(s.block_steps + s.compiled_steps + s.exact_steps,
              static_cast<std::uint64_t>(r.steps));
    EXPECT_GE(static_cast<double>(s.block_steps) / r.steps, c.block_share);
    EXPECT_GE(static_cast<double>(s.chain_steps) / r.steps, c.chain_share);
    EXPECT_GT(s.chosen_block_size, 0);
  }
}

// Where the block steps went, by size: a fixed size has them all, and a chooser's run spreads
// them over the sizes it tried, the totals the sum of the sizes' counts.
TEST(EnginePaths, BlockStepsAreCountedBySize) {
  const auto sum = [](const EngineStats& s, std::uint64_t BlockSizeSteps::*count) {
    std::uint64_t total = 0;
    for (const BlockSizeSteps& k : s.by_size) total += k.*count;
    return total;
  };
  CellTable rules;
  for (const int size : {0, 4, 8, 12}) {
    SCOPED_TRACE(size);
    // The chooser on a machine where its opening size is slow, so that it tries others.
    known::Load(size == 0 ? CorpusMachine("only 3 20.2") : known::kChampion, rules);
    ResetMachine();
    StepEngine engine;
    engine.SetOptions({true, size});
    scripted::CostModelClock clock(engine);
    engine.SetClock(&clock);
    // The chooser's first trial comes after some 0.5 ms of the run.
    const std::int32_t steps = size == 0 ? 20000000 : 2000000;
    ASSERT_EQ(engine.Run(rules, steps).steps, steps);
    const EngineStats s = engine.Stats();
    EXPECT_EQ(sum(s, &BlockSizeSteps::block_steps), s.block_steps);
    EXPECT_EQ(sum(s, &BlockSizeSteps::chain_steps), s.chain_steps);
    EXPECT_EQ(sum(s, &BlockSizeSteps::simulated_steps), s.simulated_steps);
    EXPECT_EQ(sum(s, &BlockSizeSteps::simulated_windows), s.simulated_windows);
    if (size > 0) {
      const BlockSizeSteps& at = s.by_size[static_cast<std::size_t>(size)];
      EXPECT_GT(at.block_steps, 1000000U);
      EXPECT_EQ(at.block_steps, s.block_steps);
      EXPECT_EQ(at.simulated_windows, s.simulated_windows);
    } else {
      // The chooser: the chosen size carries the most, and it tried others besides.
      ASSERT_GT(s.chosen_block_size, 0);
      const auto most = std::max_element(s.by_size.begin(), s.by_size.end(),
                                         [](const BlockSizeSteps& a, const BlockSizeSteps& b) {
                                           return a.block_steps < b.block_steps;
                                         });
      EXPECT_EQ(most - s.by_size.begin(), s.chosen_block_size);
      EXPECT_GT(std::count_if(s.by_size.begin(), s.by_size.end(),
                              [](const BlockSizeSteps& k) { return k.simulated_windows > 0; }),
                1);
    }
  }
}

// A batch that ends in a failing step: the counts still add up to the steps made, the failing
// one not among them, on the short path and on the long one.
TEST(EnginePaths, CountsAddUpAfterAFailingStep) {
  struct FailCase {
    const char* what;
    const char* z0_on_0;
    const char* z1_on_0;
    std::int32_t batch;
    std::int64_t made;  // steps before the failing one
  };
  const FailCase cases[] = {
      {"a short batch, a bad next state", "1,1,R", "1,x,R", 8, 1},
      {"a long batch, a bad next state", "1,1,R", "1,x,R", 100000, 1},
      {"a long batch, off the tape's left end", "0,1,L", "0,1,L", 100000, kHeadStart - 1},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.what);
    CellTable rules;
    FillDefaultProgram(rules);
    rules.SetCellText(1, 1, c.z0_on_0);
    rules.SetCellText(1, 2, c.z1_on_0);
    ResetMachine();
    StepEngine engine;
    EXPECT_THROW((void)engine.Run(rules, c.batch), TuringError);
    ASSERT_EQ(StepCount, c.made);
    const EngineStats s = engine.Stats();
    EXPECT_EQ(s.block_steps + s.compiled_steps + s.exact_steps,
              static_cast<std::uint64_t>(StepCount));
  }
}

// A short batch that carries the 64-bit step count past its largest value: the count wraps as
// the machine's own does, and the engine counts the steps without a signed overflow (the
// sanitizer build stops at one).
TEST(EnginePaths, AShortBatchCountsPastTheLargestStepCount) {
  CellTable rules;
  known::Load(known::kDefault, rules);
  ResetMachine();
  StepCount = std::numeric_limits<std::int64_t>::max() - 2;
  StepEngine engine;
  ASSERT_EQ(engine.Run(rules, 8).steps, 8);
  EXPECT_EQ(StepCount, std::numeric_limits<std::int64_t>::min() + 5);
  EXPECT_EQ(engine.Stats().exact_steps, 8U);
}

TEST(EnginePaths, AShortBatchTakesExactStepsAndASmallOneTheCompiledLoop) {
  CellTable rules;
  known::Load(known::kDefault, rules);
  ResetMachine();
  StepEngine engine;
  ASSERT_EQ(engine.Run(rules, 8).steps, 8);
  EXPECT_EQ(engine.Stats().exact_steps, 8U);
  ASSERT_EQ(engine.Run(rules, 4000).steps, 4000);
  const EngineStats s = engine.Stats();
  EXPECT_EQ(s.block_steps, 0U);
  EXPECT_EQ(s.trials, 0U);
  EXPECT_EQ(s.compiled_steps + s.exact_steps, 4008U);
}

TEST(EnginePaths, FillingTheMemoIsCountedAndAResetEngineIsAFreshOne) {
  CellTable rules;
  known::Load(known::kChampion, rules);
  const auto run = [&](StepEngine& engine) {
    ResetMachine();
    scripted::SeededClock clock(5);
    engine.SetClock(&clock);
    EXPECT_EQ(engine.Run(rules, 1 << 22).steps, 1 << 22);
    engine.SetClock(nullptr);
    return engine.Stats();
  };
  StepEngine fresh;
  const EngineStats first = run(fresh);
  EXPECT_GT(first.simulated_steps, 0U);
  EXPECT_LT(first.simulated_steps, first.block_steps);
  StepEngine reused;
  // Before its first batch, and after a reset, the engine has chosen no size yet.
  EXPECT_EQ(reused.Stats().chosen_block_size, EngineOptions::kNoBlocks);
  run(reused);
  reused.Reset();
  EXPECT_EQ(reused.Stats().chosen_block_size, EngineOptions::kNoBlocks);
  const EngineStats again = run(reused);
  EXPECT_EQ(again.trials, first.trials);
  EXPECT_EQ(again.chosen_block_size, first.chosen_block_size);
  EXPECT_EQ(again.memo_generation, first.memo_generation);
  EXPECT_EQ(again.block_steps, first.block_steps);
  EXPECT_EQ(again.simulated_steps, first.simulated_steps);
}

// The chooser tells a memo filling with long windows by the simulated steps per window: the
// counter's at blocks of 16 hold its whole low end and bounce inside for thousands of steps;
// a bouncer's, the default program's and the champion's leave after tens.
// The counter's carries stay thousands of steps inside one window at blocks of 12 and 16: its
// whole run must go through block windows, which a window bound of a few thousand steps cuts
// short (the steps then fall to the compiled loop, 150 times slower at 12). Speed only, so
// judged by where the steps went.
TEST(EnginePaths, TheCounterStaysInItsLongWindows) {
  struct BoundCase {
    int size;
    double block_share;  // at least
  };
  for (const BoundCase c : {BoundCase{12, 0.9999}, BoundCase{16, 0.999}}) {
    SCOPED_TRACE(c.size);
    CellTable rules;
    known::Load(known::kCounter, rules);
    ResetMachine();
    StepEngine engine;
    engine.SetOptions({true, c.size});
    ASSERT_EQ(engine.Run(rules, known::kCounter.steps).steps, known::kCounter.steps);
    const EngineStats s = engine.Stats();
    EXPECT_GE(static_cast<double>(s.by_size[static_cast<std::size_t>(c.size)].block_steps) /
                  known::kCounter.steps,
              c.block_share);
  }
}

TEST(EnginePaths, SimulatedWindowsShowWhichMachinesHaveLongWindows) {
  struct WindowCase {
    const known::Machine* machine;
    int size;
    bool long_windows;
  };
  const WindowCase cases[] = {
      {&known::kCounter, 16, true},
      {&known::kDefault, 8, false},
      {&known::kChampion, 16, false},
      {&CorpusMachine("sparse 2"), 16, false},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.machine->name);
    const EngineStats s = FirstStepsAtSize(*c.machine, c.size);
    ASSERT_GT(s.simulated_windows, 0U);
    const double per_window =
        static_cast<double>(s.simulated_steps) / static_cast<double>(s.simulated_windows);
    if (c.long_windows) {
      EXPECT_GE(per_window, 1000);
    } else {
      EXPECT_LE(per_window, 200);
    }
  }
}

// A window is simulated a span of eight cells at a time where that pays: from the first step at
// blocks of 9 and more (the counter's windows at 12 and 16, a few dozen to thousands of steps),
// and at 8 and fewer only in windows that go on for hundreds of steps, as the opening's short
// windows there met new spans more often than known ones.
TEST(EnginePaths, LongWindowsAreWalkedASpanAtATime) {
  struct SpanCase {
    const known::Machine* machine;
    int size;
    double spanned_share;  // of the simulated steps: at least this, or 0 for none at all
  };
  const SpanCase cases[] = {
      {&known::kCounter, 12, 0.5},
      {&known::kCounter, 16, 0.5},
      {&CorpusMachine("counter 26.1"), 8, 0.5},  // windows of tens of thousands of steps
      {&known::kDefault, 8, 0},
      {&CorpusMachine("period 3 2"), 6, 0},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(std::string(c.machine->name) + " at " + std::to_string(c.size));
    const BlockSizeSteps s =
        FirstStepsAtSize(*c.machine, c.size).by_size[static_cast<std::size_t>(c.size)];
    ASSERT_GT(s.simulated_steps, 0U);
    if (c.spanned_share == 0) {
      EXPECT_EQ(s.spanned_steps, 0U);
    } else {
      EXPECT_GE(static_cast<double>(s.spanned_steps) / static_cast<double>(s.simulated_steps),
                c.spanned_share);
    }
  }
}

// A run cut into short batches, as the chooser's stretches cut it, goes on over the same blocks
// after each cut: it simulates about as many steps to fill the memo as one long batch does (the
// counter at blocks of 10 thirty times as many when the blocks were laid out afresh from the head
// at each cut). Windows longer than a batch, as the counter's at 12, are never remembered whole.
TEST(EnginePaths, ARunCutIntoBatchesMeetsTheWindowsItLearnt) {
  struct CutCase {
    const known::Machine* machine;
    int size;
  };
  const CutCase cases[] = {
      {&known::kCounter, 8},
      {&known::kCounter, 10},
      {&known::kChampion, 12},
      {&CorpusMachine("period 3 2"), 6},
  };
  constexpr std::int32_t kSteps = 1 << 20;
  constexpr std::int32_t kBatch = 1 << 12;
  for (const CutCase& c : cases) {
    SCOPED_TRACE(std::string(c.machine->name) + " at " + std::to_string(c.size));
    CellTable rules;
    known::Load(*c.machine, rules);
    std::uint64_t simulated[2] = {};
    for (const bool cut : {false, true}) {
      ResetMachine();
      StepEngine engine;
      engine.SetOptions({true, c.size});
      for (std::int32_t done = 0; done < kSteps;) {
        const std::int32_t batch = cut ? kBatch : kSteps;
        ASSERT_EQ(engine.Run(rules, batch).steps, batch);
        done += batch;
      }
      simulated[cut ? 1 : 0] = engine.Stats().simulated_steps;
    }
    EXPECT_LE(simulated[1], 3 * simulated[0] + 4 * kBatch)
        << "one batch " << simulated[0] << ", cut " << simulated[1];
  }
}

// The chooser's stretches end where it says, but a window begun before a stretch's end runs on
// to its own (up to four times a trial's steps, to the batch's end for the chosen size): a window
// cut short is not remembered, and a counter whose windows last thousands of steps would
// simulate them again at every stretch's end. Through the chooser, the counter fills its memo
// with the steps one fixed size in one batch does; with each stretch cutting its windows, with
// 1.5 times as many.
TEST(EnginePaths, TheChosenSizeFinishesTheWindowsItBegins) {
  // Windows of thousands of steps at 10, the size its opening chooses.
  const known::Machine& m = CorpusMachine("counter 27.1");
  constexpr int kSize = 10;
  CellTable rules;
  known::Load(m, rules);
  std::uint64_t simulated[2] = {};
  for (const bool chosen : {false, true}) {
    ResetMachine();
    StepEngine engine;
    // The cost model, with every other size's steps 5 ns dearer: 10 is the size to run.
    scripted::CostModelPlusClock clock(engine, [](const EngineStats& s) {
      return 5 * (s.block_steps - s.by_size[kSize].block_steps);
    });
    engine.SetClock(&clock);
    if (!chosen) engine.SetOptions({true, kSize});
    ASSERT_EQ(engine.Run(rules, m.steps).steps, m.steps);
    const EngineStats s = engine.Stats();
    if (chosen) {
      ASSERT_EQ(s.chosen_block_size, kSize);
    }
    simulated[chosen ? 1 : 0] = s.by_size[kSize].simulated_steps;
  }
  EXPECT_LE(4 * simulated[1], 5 * simulated[0])
      << "one batch at " << kSize << ": " << simulated[0] << ", chosen: " << simulated[1];
}

// A chosen size's stretch that runs far past its due time ends there, and the run goes on
// from where it ended exactly: here every reading of the clock once 2^23 steps are made is 10 ms
// later than the one before, as if the steps had grown many thousand times dearer. A stretch
// then ends overdue, short of its steps, at the block loop's first reading of the clock; and
// the tape is the tape of a run at one fixed size.
TEST(EnginePaths, AStretchPastItsDueTimeEndsThereAndTheRunGoesOnExactly) {
  CellTable rules;
  known::Load(known::kChampion, rules);
  constexpr std::int32_t kSteps = 1 << 25;
  ResetMachine();
  StepEngine fixed;
  fixed.SetOptions({true, 8});
  ASSERT_EQ(fixed.Run(rules, kSteps).steps, kSteps);
  const std::string tape = Tape;
  const std::int32_t head = HeadPos;
  const std::uint8_t state = State;

  ResetMachine();
  StepEngine engine;
  std::uint64_t late = 0;
  scripted::CostModelPlusClock clock(engine, [&late](const EngineStats& s) {
    if (s.block_steps + s.compiled_steps >= std::uint64_t{1} << 23) late += 10'000'000;
    return late;
  });
  engine.SetClock(&clock);
  class Overdue final : public engine::ChooserTrace {
   public:
    void Record(const engine::ChooserEvent& e) override {
      if (e.decision == engine::ChooserDecision::kRan && e.overdue && e.steps < e.asked) ++cut;
    }
    int cut = 0;
  } overdue;
  engine.SetChooserTrace(&overdue);
  ASSERT_EQ(engine.Run(rules, kSteps).steps, kSteps);
  engine.SetChooserTrace(nullptr);
  EXPECT_GT(overdue.cut, 0);
  EXPECT_EQ(Tape, tape);
  EXPECT_EQ(HeadPos, head);
  EXPECT_EQ(State, state);
}

// The chooser's tuned times are nanoseconds: a clock that read microseconds would make every
// trial look free and every share a thousand times too short.
TEST(EnginePaths, TheSteadyClockCountsNanoseconds) {
  engine::EngineClock& clock = engine::SteadyEngineClock();
  const std::uint64_t t0 = clock.NowNs();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::uint64_t t1 = clock.NowNs();
  EXPECT_GE(t1 - t0, 5'000'000U);
  EXPECT_LT(t1 - t0, 5'000'000'000U);
}

// Each size lays its blocks from the cell where the first block of any size was entered on the
// rules, so that a size first run late (a trial, a switch) meets the blocks it would have met
// running alone from the start. Laid from the head where it is first entered, blocks of 12 on
// this counter, run after 8, cut its digits apart: its windows never leave, and its steps fall to
// the compiled loop.
TEST(EnginePaths, ASizeRunLateMeetsTheBlocksOfARunFromTheStart) {
  const known::Machine& m = CorpusMachine("counter 26.2");
  CellTable rules;
  known::Load(m, rules);
  constexpr std::int32_t kEarly = 1 << 20;
  constexpr std::int32_t kLate = 1 << 24;
  std::uint64_t simulated[2] = {};  // at 12 from the start, and after 8
  for (const int first : {12, 8}) {
    ResetMachine();
    StepEngine engine;
    engine.SetOptions({true, first});
    ASSERT_EQ(engine.Run(rules, kEarly).steps, kEarly);
    const std::uint64_t before = engine.Stats().by_size[12].simulated_steps;
    engine.SetOptions({true, 12});
    ASSERT_EQ(engine.Run(rules, kLate).steps, kLate);
    simulated[first == 12 ? 0 : 1] = engine.Stats().by_size[12].simulated_steps - before;
  }
  EXPECT_LE(simulated[1], 2 * simulated[0])
      << "from the start " << simulated[0] << ", after 8 " << simulated[1];
}

// New rules lay every size's grid afresh from their own first block entry: a counter run after
// another machine (the default program from a head shifted by 0 to 11 cells, so that its grid
// lies anywhere), on a tape reset, meets the blocks a fresh engine meets. With the old rules' grid
// kept, some shifts cut the counter's windows apart and it simulated up to 20 times as many steps.
TEST(EnginePaths, NewRulesLayTheirOwnGrid) {
  const known::Machine& counter = CorpusMachine("counter 26.2");
  CellTable before_rules;
  known::Load(known::kDefault, before_rules);
  CellTable rules;
  known::Load(counter, rules);
  constexpr std::int32_t kSteps = 1 << 24;
  const auto simulated_by_counter = [&](int shift) {
    StepEngine engine;
    engine.SetOptions({true, 12});
    if (shift >= 0) {
      ResetMachine();
      HeadPos += shift;
      EXPECT_EQ(engine.Run(before_rules, 1 << 14).steps, 1 << 14);
    }
    ResetMachine();
    const std::uint64_t before = engine.Stats().by_size[12].simulated_steps;
    EXPECT_EQ(engine.Run(rules, kSteps).steps, kSteps);
    return engine.Stats().by_size[12].simulated_steps - before;
  };
  const std::uint64_t fresh = simulated_by_counter(-1);
  for (int shift = 0; shift < 12; ++shift) {
    SCOPED_TRACE(shift);
    EXPECT_LE(simulated_by_counter(shift), fresh + fresh / 4) << "a fresh engine " << fresh;
  }
}

TEST(EnginePaths, TheSameClockGivesTheSameChoices) {
  const known::Machine& m = CorpusMachine("period 5 2");
  CellTable rules;
  known::Load(m, rules);
  EngineStats first;
  for (int run = 0; run < 2; ++run) {
    ResetMachine();
    StepEngine engine;
    scripted::SeededClock clock(42);
    engine.SetClock(&clock);
    ASSERT_EQ(engine.Run(rules, 1 << 22).steps, 1 << 22);
    const EngineStats s = engine.Stats();
    if (run == 0) {
      first = s;
      continue;
    }
    EXPECT_EQ(s.trials, first.trials);
    EXPECT_EQ(s.chosen_block_size, first.chosen_block_size);
    EXPECT_EQ(s.block_steps, first.block_steps);
    EXPECT_EQ(s.chain_steps, first.chain_steps);
  }
}

}  // namespace
}  // namespace turing
