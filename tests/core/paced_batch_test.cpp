// A long batch in parts: the same machine as one batch, parts that never fall below the block
// machine's minimum but for the last, a pause after every part when asked, a refresh before
// a pause when due, and a pause that says stop ends the batch where it is.
#include "core/paced_batch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "core/cell_table.h"
#include "core/machine_state.h"
#include "core/rule_table.h"
#include "core/step_engine.h"
#include "tests/support/known_machines.h"
#include "tests/support/machine_snapshot.h"

namespace turing {
namespace {

class Recorder final : public BatchHooks {
 public:
  explicit Recorder(int stop_at_pause = -1) : stop_at_pause_(stop_at_pause) {}
  bool Pause() override {
    pauses.push_back(StepCount);
    return static_cast<int>(pauses.size()) != stop_at_pause_;
  }
  void Refresh() override { refreshes.push_back(StepCount); }

  std::vector<std::int64_t> pauses;
  std::vector<std::int64_t> refreshes;

 private:
  int stop_at_pause_;
};

constexpr BatchPacing kPauseAlways{std::chrono::steady_clock::duration::zero(),
                                   std::chrono::steady_clock::duration::zero()};
constexpr BatchPacing kPauseNever{std::chrono::hours(1), std::chrono::hours(1)};

class PacedBatch : public testing::Test {
 protected:
  void SetUp() override {
    known::Load(known::kCounter, rules_);
    ResetMachine();
  }
  void TearDown() override { StepsPerTick = 1; }
  CellTable rules_;
};

TEST_F(PacedBatch, LeavesTheMachineAsOneBatchDoes) {
  StepsPerTick = 3'000'000;
  const MachineSnapshot start = MachineSnapshot::Take();
  ASSERT_FALSE(RunSteps(rules_));
  const MachineSnapshot one_batch = MachineSnapshot::Take();
  for (const BatchPacing& pacing : {kPauseAlways, kPauseNever}) {
    start.Restore();
    Recorder hooks;
    EXPECT_FALSE(RunPacedBatch(rules_, hooks, pacing));
    EXPECT_TRUE(MachineSnapshot::Take() == one_batch);
  }
}

TEST_F(PacedBatch, PausesAfterEachPartAndPartsAreNeverBelowTheBlockMinimum) {
  StepsPerTick = 5'000'003;  // not a multiple of any part, so the last one is short
  Recorder hooks;
  EXPECT_FALSE(RunPacedBatch(rules_, hooks, kPauseAlways));
  EXPECT_EQ(StepCount, 5'000'003);
  ASSERT_GE(hooks.pauses.size(), 2U);
  std::int64_t before = 0;
  for (const std::int64_t at : hooks.pauses) {
    EXPECT_GE(at - before, std::int64_t{kBlockBatchMinimum});
    before = at;
  }
  EXPECT_GT(StepCount, hooks.pauses.back());  // no pause after the last part
  // Every pause is due for a refresh too, which comes first.
  EXPECT_EQ(hooks.refreshes, hooks.pauses);
}

TEST_F(PacedBatch, NoPauseBeforeItIsDue) {
  StepsPerTick = 5'000'000;
  Recorder hooks;
  EXPECT_FALSE(RunPacedBatch(rules_, hooks, kPauseNever));
  EXPECT_TRUE(hooks.pauses.empty());
  EXPECT_TRUE(hooks.refreshes.empty());
  EXPECT_EQ(StepCount, 5'000'000);
}

TEST_F(PacedBatch, APauseThatSaysStopEndsTheBatchThere) {
  StepsPerTick = 5'000'000;
  Recorder hooks(2);
  EXPECT_FALSE(RunPacedBatch(rules_, hooks, kPauseAlways));
  ASSERT_EQ(hooks.pauses.size(), 2U);
  EXPECT_EQ(StepCount, hooks.pauses.back());
}

TEST_F(PacedBatch, AHaltEndsTheBatchAtOnce) {
  known::Load(known::kDefault, rules_);
  StepsPerTick = 2147483647;
  Recorder hooks;
  EXPECT_TRUE(RunPacedBatch(rules_, hooks, kPauseAlways));
  EXPECT_EQ(StepCount, known::kDefault.steps);
  EXPECT_EQ(State, 0);
}

}  // namespace
}  // namespace turing
