// The fast engine against the plain one: random machines, tapes, heads and batch sizes through
// every choice of fast paths must give the same tape, head, state, count, result and message;
// and the known answers of two long-running machines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "core/cell_table.h"
#include "core/exact_step.h"
#include "core/machine_state.h"
#include "core/rule_table.h"
#include "core/step_engine.h"
#include "tests/support/known_machines.h"
#include "tests/support/machine_snapshot.h"
#include "tests/support/scripted_clocks.h"

namespace turing {
namespace {

// A fresh engine with these options, its chooser timed by a clock that follows the seed, so
// that a failure of the chosen paths reproduces from the case alone.
class EngineFor {
 public:
  EngineFor(const EngineOptions& o, std::uint64_t seed) : clock_(seed) {
    engine_.SetOptions(o);
    engine_.SetClock(&clock_);
  }
  RunResult Run(const CellReader& rules, std::int32_t steps) { return engine_.Run(rules, steps); }

 private:
  scripted::SeededClock clock_;
  StepEngine engine_;
};

const std::vector<EngineOptions> kAllOptions = [] {
  std::vector<EngineOptions> all;
  for (const bool runs : {false, true}) {
    for (int k = -1; k <= 16; ++k) {
      if (k == 1) continue;
      all.push_back({runs, k});
    }
  }
  return all;
}();

class RandomMachines {
 public:
  explicit RandomMachines(std::uint32_t seed) : rng_(seed) {}

  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }

  // Mostly well-formed rules over "0" and "1", now and then a rule that fails or writes
  // something else, and short and 8-bit cells.
  std::string Rule() {
    const std::uint32_t kind = Below(100);
    if (kind < 2) return std::string(Below(5), static_cast<char>(Below(256)));
    if (kind < 4) return "1,x,R";
    if (kind < 6) return std::string("0,") + static_cast<char>('6' + Below(4)) + ",L";
    std::string rule = "0,1,R";
    const std::uint32_t w = Below(100);
    rule[0] = w < 3   ? static_cast<char>('2' + Below(8))
              : w < 4 ? '\xe4'
              : w < 5 ? '\0'
                      : static_cast<char>('0' + w % 2);
    // Halts are rare, so that machines run a while.
    rule[2] = Below(40) == 0 ? '0' : static_cast<char>('1' + Below(5));
    const std::uint32_t m = Below(10);
    rule[4] = m < 4 ? 'L' : m < 8 ? 'R' : m == 8 ? 'S' : 'l';
    if (Below(20) == 0) rule.resize(Below(2) == 0 ? 4 : 3);
    return rule;
  }

  void Program(CellTable& rules) {
    FillDefaultProgram(rules);
    for (int row = 1; row < kTableRows; ++row) {
      for (int column = 1; column < kTableColumns; ++column) rules.SetCellText(column, row, Rule());
    }
  }

  // A reset tape with a few random marks, the head anywhere, often near an end.
  void Tape() {
    ResetMachine();
    const std::uint32_t where = Below(4);
    HeadPos = where == 0   ? static_cast<std::int32_t>(1 + Below(300))
              : where == 1 ? static_cast<std::int32_t>(kTapeLength - Below(300))
                           : static_cast<std::int32_t>(1 + Below(kTapeLength));
    State = static_cast<std::uint8_t>(Below(6));
    for (std::uint32_t i = Below(40); i > 0; --i) {
      const auto cell = std::clamp<std::int32_t>(
          HeadPos + static_cast<std::int32_t>(Below(200)) - 100, 1, kTapeLength);
      const std::uint32_t c = Below(50);
      turing::Tape[static_cast<std::size_t>(cell - 1)] =
          c == 0 ? static_cast<char>('2' + Below(8)) : static_cast<char>('0' + c % 2);
    }
    // Now and then just below 2^31 or 2^32, so that batches carry the count across them.
    const std::uint32_t count = Below(10);
    const std::int64_t below = count == 0   ? std::int64_t{1} << 31
                               : count == 1 ? std::int64_t{1} << 32
                                            : 1000;
    StepCount = below - static_cast<std::int64_t>(Below(1000)) - 1;
  }

  std::int32_t BatchSize() {
    const std::uint32_t kind = Below(10);
    if (kind == 0) return -static_cast<std::int32_t>(Below(3));
    if (kind == 1) return 1;
    if (kind < 5) return static_cast<std::int32_t>(Below(100));
    if (kind < 9) return static_cast<std::int32_t>(Below(30000));
    return 2147483647;
  }

 private:
  std::mt19937 rng_;
};

// Runs one batch through the plain engine and through each choice of fast paths, from the same
// machine, and requires the same outcome. Leaves the machine as the batch left it.
void ExpectSameBatch(const CellTable& rules, std::int32_t n, std::uint32_t step_cap,
                     const std::string& what) {
  const MachineSnapshot start = MachineSnapshot::Take();
  // A never-halting machine with a huge batch is cut to step_cap for the oracle's sake.
  const std::int32_t steps =
      static_cast<std::int32_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(step_cap)));
  const BatchOutcome expected = RunCatching([&] { return RunStepsPlain(rules, steps); });
  const MachineSnapshot expected_end = MachineSnapshot::Take();
  for (const EngineOptions& o : kAllOptions) {
    start.Restore();
    EngineFor engine(o, static_cast<std::uint64_t>(steps));
    const BatchOutcome got = RunCatching([&] { return engine.Run(rules, steps); });
    ASSERT_EQ(got, expected) << what << " runs=" << o.cross_runs << " k=" << o.block_size
                             << " error=" << got.error.value_or("-")
                             << " expected=" << expected.error.value_or("-");
    ASSERT_TRUE(MachineSnapshot::Take() == expected_end)
        << what << " runs=" << o.cross_runs << " k=" << o.block_size << " head " << HeadPos
        << " vs " << expected_end.head << " count " << StepCount << " vs " << expected_end.count;
  }
}

// Runs one batch through the plain engine and through `engine` as it stands (its memo and
// choices kept), from the same machine, and requires the same outcome.
void ExpectEngineAsPlain(StepEngine& engine, const CellTable& rules, std::int32_t steps) {
  const MachineSnapshot start = MachineSnapshot::Take();
  const BatchOutcome expected = RunCatching([&] { return RunStepsPlain(rules, steps); });
  const MachineSnapshot expected_end = MachineSnapshot::Take();
  start.Restore();
  const BatchOutcome got = RunCatching([&] { return engine.Run(rules, steps); });
  ASSERT_EQ(got, expected);
  ASSERT_TRUE(MachineSnapshot::Take() == expected_end);
}

TEST(EngineDifferential, RandomMachinesMatchThePlainEngine) {
  RandomMachines random(20261218);
  CellTable rules;
  for (int machine = 0; machine < 300; ++machine) {
    random.Program(rules);
    random.Tape();
    for (int batch = 0; batch < 4; ++batch) {
      const std::int32_t n = random.BatchSize();
      ExpectSameBatch(rules, n, 60000,
                      "machine " + std::to_string(machine) + " batch " + std::to_string(batch));
      if (HasFatalFailure()) return;
      if (random.Below(4) == 0) {
        rules.SetCellText(1 + static_cast<int>(random.Below(2)),
                          1 + static_cast<int>(random.Below(6)), random.Rule());
      }
    }
  }
}

TEST(EngineDifferential, BatchInPartsMatchesOneBatch) {
  RandomMachines random(7);
  CellTable rules;
  for (int machine = 0; machine < 200; ++machine) {
    random.Program(rules);
    random.Tape();
    const MachineSnapshot start = MachineSnapshot::Take();
    const auto total = static_cast<std::int32_t>(random.Below(40000));
    const BatchOutcome whole = RunCatching([&] { return RunStepsPlain(rules, total); });
    const MachineSnapshot whole_end = MachineSnapshot::Take();

    start.Restore();
    BatchOutcome parts;
    std::int32_t left = total;
    while (left > 0 && !parts.result.halted && !parts.error) {
      const auto part = static_cast<std::int32_t>(1 + random.Below(5000));
      const BatchOutcome one =
          RunCatching([&] { return RunStepsUpTo(rules, std::min(part, left)); });
      parts.result.steps += one.result.steps;
      parts.result.halted = one.result.halted;
      parts.error = one.error;
      left -= one.result.steps;
    }
    // A batch that failed reports no step count; the machine itself shows how far it got.
    ASSERT_EQ(parts.error, whole.error) << "machine " << machine;
    ASSERT_EQ(parts.result.halted, whole.result.halted) << "machine " << machine;
    ASSERT_TRUE(MachineSnapshot::Take() == whole_end) << "machine " << machine;
  }
}

// Machines that never halt, started just below 2^31 and 2^32: on every path the count goes on
// past each boundary, exact and positive, and the machine matches the plain engine's.
TEST(EngineDifferential, CountPassesThe32BitBoundaries) {
  struct Case {
    const char* what;
    const char* z1[2];
    const char* z2[2];
  };
  const Case cases[] = {
      {"stays on its cell", {"0,1,S", "1,1,S"}, {"0,2,S", "1,2,S"}},
      {"crosses a run", {"0,1,R", "0,1,R"}, {"0,1,R", "0,1,R"}},
      {"walks over blocks", {"1,2,R", "0,2,R"}, {"1,1,R", "0,1,R"}},
      {"bounces", {"1,2,R", "1,2,L"}, {"1,1,L", "1,1,R"}},
  };
  constexpr std::int32_t kSteps = 40000;
  CellTable rules;
  for (const Case& c : cases) {
    FillDefaultProgram(rules);
    for (int s = 0; s < 2; ++s) {
      rules.SetCellText(s + 1, 2, c.z1[s]);
      rules.SetCellText(s + 1, 3, c.z2[s]);
    }
    for (const std::int64_t boundary : {std::int64_t{1} << 31, std::int64_t{1} << 32}) {
      ResetMachine();
      State = 1;
      StepCount = boundary - 5;
      const MachineSnapshot start = MachineSnapshot::Take();
      EXPECT_EQ(RunStepsPlain(rules, kSteps).steps, kSteps) << c.what;
      EXPECT_EQ(StepCount, boundary - 5 + kSteps) << c.what;
      const MachineSnapshot expected = MachineSnapshot::Take();
      for (const EngineOptions& o : kAllOptions) {
        EngineFor engine(o, 7);
        start.Restore();
        EXPECT_EQ(engine.Run(rules, kSteps).steps, kSteps) << c.what << " k=" << o.block_size;
        EXPECT_TRUE(MachineSnapshot::Take() == expected) << c.what << " k=" << o.block_size;
      }
    }
  }
}

TEST(EngineOptions, BlockSizesOutsideTheRangeAreRefused) {
  StepEngine engine;
  for (const int k : {-2, 1, 17, 1000}) {
    EXPECT_THROW(engine.SetOptions({true, k}), std::invalid_argument) << k;
  }
  for (const int k : {-1, 0, 2, 16}) EXPECT_NO_THROW(engine.SetOptions({true, k})) << k;
  EXPECT_EQ(engine.Options().block_size, 16);
}

// The memo's generation counter wrapping after its last value: the slots are cleared, and a
// rule set whose transitions were remembered under an old generation is not answered from them.
// Generations the keys cannot hold are taken as the last one, so they wrap the same way.
TEST(EngineDifferential, MemoGenerationWrapsCleanly) {
  for (const std::uint32_t from : {(1U << 23) - 3, 1U << 23, 0xFFFFFFFFU}) {
    SCOPED_TRACE(from);
    RandomMachines random(99);
    CellTable rules;
    StepEngine engine;
    engine.SetOptions({true, 8});
    engine.SetMemoGeneration(from);
    for (int change = 0; change < 8; ++change) {
      SCOPED_TRACE(change);
      random.Program(rules);
      random.Tape();
      ASSERT_NO_FATAL_FAILURE(ExpectEngineAsPlain(engine, rules, 50000));
    }
    EXPECT_LE(engine.Stats().memo_generation, 8U);  // wrapped and counting again
  }
}

// The generation set back below the current one: every rule set that follows lands on the
// generation the one before it had, and must not be answered from its transitions.
TEST(EngineDifferential, MemoGenerationSetBackForgetsLaterTransitions) {
  RandomMachines random(7);
  CellTable rules;
  StepEngine engine;
  engine.SetOptions({true, 8});
  for (int change = 0; change < 16; ++change) {
    const std::uint32_t before = engine.Stats().memo_generation;
    SCOPED_TRACE(change);
    random.Program(rules);
    random.Tape();
    ASSERT_NO_FATAL_FAILURE(ExpectEngineAsPlain(engine, rules, 50000));
    engine.SetMemoGeneration(before);  // the next rule set starts where this one did
  }
}

// A machine's own engine keeps each size's transitions while other sizes are tried, and a rule
// set that comes back is run right, whichever transitions the memo still holds.
TEST(EngineDifferential, RuleSetsThatComeBackRunRight) {
  CellTable busy;
  CellTable other;
  FillDefaultProgram(busy);
  FillDefaultProgram(other);
  other.SetCellText(1, 3, "1,1,R");
  StepEngine engine;
  for (int round = 0; round < 6; ++round) {
    const CellTable& rules = round % 2 == 0 ? busy : other;
    engine.SetOptions({true, round % 3 == 0 ? 0 : 4 + 4 * (round % 3)});
    SCOPED_TRACE(round);
    ResetMachine();
    ASSERT_NO_FATAL_FAILURE(ExpectEngineAsPlain(engine, rules, 300000));
  }
}

// The benchmark's corpus of long runners (bouncers over tapes of many periods, counters, sparse
// and irregular tapes): the sweeps over long runs of equal blocks, their fills and the next
// sweep over what was filled, in every size, batches of random lengths.
TEST(EngineDifferential, LongRunnersMatchThePlainEngine) {
  constexpr std::int32_t kSteps = 100000;
  std::mt19937 rng(5);
  CellTable rules;
  for (const known::Machine& machine : bench::kCorpus) {
    known::Load(machine, rules);
    ResetMachine();
    ASSERT_EQ(RunStepsPlain(rules, kSteps).steps, kSteps) << machine.name;
    const MachineSnapshot expected = MachineSnapshot::Take();
    for (const EngineOptions& o : kAllOptions) {
      if (!o.cross_runs) continue;
      StepEngine engine;
      engine.SetOptions(o);
      ResetMachine();
      std::int32_t left = kSteps;
      while (left > 0) {
        const auto part = std::min(left, static_cast<std::int32_t>(4096 + rng() % 60000));
        left -= engine.Run(rules, part).steps;
      }
      ASSERT_TRUE(MachineSnapshot::Take() == expected) << machine.name << " k=" << o.block_size;
    }
  }
}

// Machines whose head never leaves a few cells: every window they meet reaches the step bound
// and is remembered partial, in batches long enough for that, and the compiled loop takes over
// between tries.
TEST(EngineDifferential, WindowsThatNeverLeaveMatchThePlainEngine) {
  constexpr std::int32_t kSteps = 400000;
  const known::Machine machines[] = {
      {"two cells back and forth",
       {{{"0,1,S", "1,0,S"},
         {"1,2,R", "0,2,R"},
         {"1,1,L", "0,1,L"},
         {"0,0,S", "0,0,S"},
         {"0,0,S", "0,0,S"},
         {"0,0,S", "0,0,S"}}},
       kSteps},
      {"three cells, the first one toggled",
       {{{"0,1,S", "1,0,S"},
         {"1,2,R", "0,2,R"},
         {"0,3,R", "1,3,R"},
         {"0,4,L", "1,4,L"},
         {"0,1,L", "1,1,L"},
         {"0,0,S", "0,0,S"}}},
       kSteps},
  };
  CellTable rules;
  for (const known::Machine& machine : machines) {
    known::Load(machine, rules);
    ResetMachine();
    ASSERT_EQ(RunStepsPlain(rules, kSteps).steps, kSteps) << machine.name;
    const MachineSnapshot expected = MachineSnapshot::Take();
    for (const EngineOptions& o : kAllOptions) {
      EngineFor engine(o, 3);
      ResetMachine();
      std::int32_t left = kSteps;
      while (left > 0) left -= engine.Run(rules, std::min(left, 150000)).steps;
      ASSERT_TRUE(MachineSnapshot::Take() == expected) << machine.name << " k=" << o.block_size;
    }
  }
}

TEST(EngineDifferential, KnownMachinesHaltWhereTheyShould) {
  CellTable rules;
  for (const known::Machine& a : {known::kDefault, known::kChampion}) {
    known::Load(a, rules);
    for (const EngineOptions& o :
         {EngineOptions{true, 0}, EngineOptions{true, -1}, EngineOptions{false, 8},
          EngineOptions{true, 6}, EngineOptions{true, 11}, EngineOptions{true, 16}}) {
      EngineFor engine(o, 11);
      ResetMachine();
      EXPECT_TRUE(engine.Run(rules, 2147483647).halted) << a.name;
      EXPECT_EQ(StepCount, a.steps) << a.name << " k=" << o.block_size;
      EXPECT_EQ(std::count(Tape.begin(), Tape.end(), '1'), a.ones) << a.name;
      EXPECT_EQ(HeadPos, a.head) << a.name;
      EXPECT_EQ(State, 0) << a.name;
    }
  }
}

}  // namespace
}  // namespace turing
