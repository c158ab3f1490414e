// Batches of steps: the default program, the step order, the halt, and failures that change
// nothing.
#include "core/step_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/cell_table.h"
#include "core/machine_state.h"
#include "core/rule_table.h"
#include "core/turing_error.h"
#include "tests/support/known_machines.h"
#include "tests/support/machine_snapshot.h"

namespace turing {
namespace {

// The message of the error one batch raised; none if it raised none.
std::optional<std::string> BatchError(const CellReader& rules) {
  return RunCatching([&] { return RunStepsUpTo(rules, StepsPerTick); }).error;
}

// The busy beaver halts after its start step plus 2,133,492 steps, leaving 1915 ones.
const std::int64_t kDefaultHaltSteps = known::kDefault.steps;
const std::ptrdiff_t kDefaultHaltOnes = known::kDefault.ones;

class StepEngine : public testing::Test {
 protected:
  void SetUp() override {
    FillDefaultProgram(rules);
    ResetMachine();
    StepsPerTick = 1;
  }
  // Runs single-step batches until the halt; returns the number of batches.
  int RunToHalt(int limit = 3000000) {
    StepsPerTick = 1;
    for (int i = 1; i <= limit; ++i) {
      if (RunSteps(rules)) return i;
    }
    return -1;
  }
  CellTable rules;
};

TEST_F(StepEngine, ResetGivesTheStartState) {
  Tape[5] = 'x';
  HeadPos = 7;
  State = 3;
  StepCount = 9;
  StepsPerTick = 42;
  ResetMachine();
  EXPECT_EQ(Tape, std::string(100000, '0'));
  EXPECT_EQ(HeadPos, 50000);
  EXPECT_EQ(State, 0);
  EXPECT_EQ(StepCount, 0);
  EXPECT_EQ(StepsPerTick, 42);
}

TEST_F(StepEngine, FirstTwoStepsOfTheDefaultProgram) {
  EXPECT_FALSE(RunSteps(rules));  // start step: "0,1,S"
  EXPECT_EQ(Tape, std::string(100000, '0'));
  EXPECT_EQ(HeadPos, 50000);
  EXPECT_EQ(State, 1);
  EXPECT_EQ(StepCount, 1);

  EXPECT_FALSE(RunSteps(rules));  // state 1 on a 0: "1,2,R"
  EXPECT_EQ(TapeCell(50000), '1');
  EXPECT_EQ(HeadPos, 50001);
  EXPECT_EQ(State, 2);
  EXPECT_EQ(StepCount, 2);
}

TEST_F(StepEngine, DefaultProgramHaltsByItself) {
  const int batches = RunToHalt();
  ASSERT_GT(batches, 0);
  EXPECT_EQ(StepCount, batches);
  EXPECT_EQ(StepCount, kDefaultHaltSteps);
  EXPECT_EQ(std::count(Tape.begin(), Tape.end(), '1'), kDefaultHaltOnes);
  EXPECT_EQ(State, 0);
  EXPECT_EQ(TapeCell(HeadPos), '0');

  // Restarting without a reset runs the start step on the 0 under the head and goes on.
  const MachineSnapshot halted = MachineSnapshot::Take();
  EXPECT_FALSE(RunSteps(rules));
  EXPECT_EQ(State, 1);
  EXPECT_EQ(HeadPos, halted.head);
  EXPECT_EQ(StepCount, halted.count + 1);
}

TEST_F(StepEngine, OneBigBatchStopsAtTheHalt) {
  StepsPerTick = 100000000;
  EXPECT_TRUE(RunSteps(rules));
  EXPECT_EQ(StepCount, kDefaultHaltSteps);
}

TEST_F(StepEngine, HaltInMidBatchSkipsTheRest) {
  rules.SetCellText(1, 2, "1,0,R");  // state 1 on a 0 halts at the second step
  StepsPerTick = 10;
  EXPECT_TRUE(RunSteps(rules));
  EXPECT_EQ(StepCount, 2);
  EXPECT_EQ(HeadPos, 50001);  // the halting step's write and move are made
  EXPECT_EQ(TapeCell(50000), '1');
}

TEST_F(StepEngine, HaltTestComesAfterTheStep) {
  Tape[kHeadStart - 1] = '1';  // state 0 on a 1: "1,0,S" runs, is counted and halts
  StepsPerTick = 5;
  EXPECT_TRUE(RunSteps(rules));
  EXPECT_EQ(StepCount, 1);
  EXPECT_EQ(State, 0);
}

TEST_F(StepEngine, EmptyOrNegativeBatchDoesNothing) {
  for (const std::int32_t n : {0, -1, -2147483647 - 1}) {
    const MachineSnapshot before = MachineSnapshot::Take();
    StepsPerTick = n;
    EXPECT_FALSE(RunSteps(rules)) << n;
    EXPECT_EQ(MachineSnapshot::Take(), before) << n;
  }
}

TEST_F(StepEngine, ShortAndOddCellsWriteStateAndMoveAsRead) {
  struct Case {
    const char* rule;  // state 0 on a 0
    char written;
    std::int32_t head;
  };
  const Case cases[] = {
      {"7,1,L", '7', 49999}, {"7,1,R", '7', 50001}, {"7,1,S", '7', 50000},
      {"7,1,l", '7', 50000}, {"7,1,", '7', 50000},
  };
  for (const Case& c : cases) {
    ResetMachine();
    rules.SetCellText(1, 1, c.rule);
    EXPECT_FALSE(RunSteps(rules)) << c.rule;
    EXPECT_EQ(TapeCell(50000), c.written) << c.rule;
    EXPECT_EQ(HeadPos, c.head) << c.rule;
    EXPECT_EQ(State, 1) << c.rule;
  }
}

TEST_F(StepEngine, FailingStepChangesNothingAndEarlierStepsStand) {
  struct Case {
    const char* rule;  // state 1 on a 0, read by the second step
    const char* message;
  };
  const Case cases[] = {
      {"", "Die Regel für Zustand Z1, Zeichen 0 ist leer."},
      {"1", "Die Regel für Zustand Z1, Zeichen 0 ist unvollständig: „1“."},
      {"1,", "'' ist kein gültiger Integerwert"},
      {"1,2", "Die Regel für Zustand Z1, Zeichen 0 ist unvollständig: „1,2“."},
      {"1,x,R", "'x' ist kein gültiger Integerwert"},
  };
  for (const Case& c : cases) {
    ResetMachine();
    rules.SetCellText(1, 2, c.rule);
    StepsPerTick = 10;
    EXPECT_EQ(BatchError(rules), std::optional<std::string>(c.message)) << c.rule;
    EXPECT_EQ(StepCount, 1);  // the start step stands, the failing one is not counted
    EXPECT_EQ(State, 1);
    EXPECT_EQ(HeadPos, 50000);
    EXPECT_EQ(Tape, std::string(100000, '0'));
  }
}

TEST_F(StepEngine, StateWithoutARowFailsAtItsFirstStep) {
  rules.SetCellText(1, 2, "1,6,R");
  StepsPerTick = 10;
  EXPECT_EQ(BatchError(rules),
            std::optional<std::string>("Für den Zustand Z6 hat die Turing-Tafel keine Zeile."));
  EXPECT_EQ(StepCount, 2);
  EXPECT_EQ(State, 6);
  EXPECT_EQ(HeadPos, 50001);
}

TEST_F(StepEngine, NonDigitTapeSymbolFails) {
  rules.SetCellText(1, 1, "a,1,S");  // writes a letter and stays on it
  StepsPerTick = 3;
  EXPECT_EQ(BatchError(rules), std::optional<std::string>("'a' ist kein gültiger Integerwert"));
  EXPECT_EQ(StepCount, 1);
  EXPECT_EQ(TapeCell(50000), 'a');
}

TEST_F(StepEngine, HeadStopsAtBothEndsOfTheTape) {
  struct Case {
    const char* rule;
    std::int32_t end;
    const char* message;
  };
  const Case cases[] = {
      {"1,1,L", 1, "Das Band ist zu Ende: der Kopf kann nicht weiter nach links."},
      {"1,1,R", kTapeLength, "Das Band ist zu Ende: der Kopf kann nicht weiter nach rechts."},
  };
  for (const Case& c : cases) {
    ResetMachine();
    rules.SetCellText(1, 1, c.rule);
    rules.SetCellText(1, 2, c.rule);
    StepsPerTick = 2 * kTapeLength;
    EXPECT_EQ(BatchError(rules), std::optional<std::string>(c.message)) << c.rule;
    EXPECT_EQ(HeadPos, c.end);
    EXPECT_EQ(TapeCell(c.end), '0');  // the refused step wrote nothing
    EXPECT_EQ(StepCount, std::abs(c.end - kHeadStart));
    EXPECT_EQ(Tape.size(), 100000u);
  }
}

}  // namespace
}  // namespace turing
