// Random rule texts and batch sizes, some long enough for the block machine and its chooser:
// whatever the cells hold, the machine stays on its tape and a failing batch changes nothing
// beyond the steps it completed.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "core/cell_table.h"
#include "core/machine_state.h"
#include "core/rule_table.h"
#include "core/step_engine.h"
#include "core/turing_error.h"
#include "tests/support/scripted_clocks.h"

namespace turing {
namespace {

TEST(StepEngineFuzz, RandomCellsNeverLeaveTheTape) {
  std::mt19937 rng(20261218);
  // Bytes biased towards meaningful ones, so that runs get somewhere before they fail.
  const std::string alphabet = "0123456789,LRS";
  auto random_byte = [&]() -> char {
    if (rng() % 2 == 0) return alphabet[rng() % alphabet.size()];
    return static_cast<char>(rng() % 256);
  };
  auto random_text = [&] {
    std::string text(rng() % 8, '\0');
    for (char& c : text) c = random_byte();
    return text;
  };

  CellTable rules;
  // One engine for the whole test, its chooser timed by a seeded clock, so that a failure
  // reproduces from the seed.
  StepEngine engine;
  scripted::SeededClock clock(20261219);
  engine.SetClock(&clock);
  int errors = 0;
  for (int program = 0; program < 200; ++program) {
    FillDefaultProgram(rules);
    for (int column = 1; column < kTableColumns; ++column) {
      for (int row = 1; row < kTableRows; ++row) {
        if (rng() % 3 == 0) rules.SetCellText(column, row, random_text());
      }
    }
    ResetMachine();
    for (int batch = 0; batch < 50; ++batch) {
      if (rng() % 10 == 0)
        rules.SetCellText(static_cast<int>(1 + rng() % 2), static_cast<int>(1 + rng() % 6),
                          random_text());
      // Mostly short batches, one in eight long enough for blocks.
      const std::int32_t steps = rng() % 8 == 0 ? static_cast<std::int32_t>(4096 + rng() % 300000)
                                                : static_cast<std::int32_t>(rng() % 4000) - 100;
      const std::int64_t count_before = StepCount;
      bool failed = false;
      try {
        static_cast<void>(engine.Run(rules, steps));
      } catch (const TuringError&) {
        failed = true;
        ++errors;
      }
      ASSERT_EQ(Tape.size(), static_cast<std::size_t>(kTapeLength));
      ASSERT_GE(HeadPos, 1);
      ASSERT_LE(HeadPos, kTapeLength);
      ASSERT_GE(StepCount, count_before);
      if (failed) {
        // Running the failing batch again from where it stopped changes nothing: the step
        // that failed is refused again before it writes.
        const std::string tape = Tape;
        const std::int32_t head = HeadPos;
        const std::uint8_t state = State;
        const std::int64_t count = StepCount;
        EXPECT_THROW(static_cast<void>(engine.Run(rules, 1)), TuringError);
        ASSERT_EQ(Tape, tape);
        ASSERT_EQ(HeadPos, head);
        ASSERT_EQ(State, state);
        ASSERT_EQ(StepCount, count);
        break;
      }
    }
  }
  EXPECT_GT(errors, 0);                       // the random texts did reach the failure paths
  EXPECT_GT(engine.Stats().block_steps, 0U);  // and the long batches the block machine
}

}  // namespace
}  // namespace turing
