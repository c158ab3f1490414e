// The path chooser driven by scripted costs: each profile says what a step costs at each block
// size (and as the run goes on), and the test checks which size the chooser settles on and how
// many of the steps it gets. No clock and no machine are involved.
#include "core/engine/path_chooser.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace turing::engine {
namespace {

// Nanoseconds per step at a block size (0: no blocks), given the steps made so far in all and
// at that size, and the length of the stretch.
using CostProfile = std::function<double(int size, std::uint64_t total_steps,
                                         std::uint64_t steps_at_size, std::uint64_t stretch)>;

CompiledRules RulesNamed(std::uint8_t tag) {
  CompiledRules rules;
  rules.rule[0].next = tag;
  return rules;
}

struct Drive {
  std::array<std::uint64_t, 17> steps_at{};  // by size, over the whole drive
  std::array<std::uint64_t, 17> late_at{};   // in the drive's second half
  std::uint64_t total = 0;
  std::vector<int> first_sizes;  // the first stretches' sizes, in order

  double Share(int size) const {
    return static_cast<double>(steps_at[static_cast<std::size_t>(size)]) /
           static_cast<double>(total);
  }
  double LateShare(int size) const {
    std::uint64_t late = 0;
    for (const std::uint64_t n : late_at) late += n;
    return static_cast<double>(late_at[static_cast<std::size_t>(size)]) / static_cast<double>(late);
  }
};

// The steps of a stretch simulated to fill the memo, and in how many windows, given the size,
// the steps made so far at it and the stretch's length.
using FillingProfile =
    std::function<MemoFilling(int size, std::uint64_t steps_at_size, std::uint64_t stretch)>;

// The tape's period, once the run has made `shows_after` steps (none before).
struct TapePeriod {
  TapePeriod(int p = 0, std::uint64_t after = 0) : period(p), shows_after(after) {}  // NOLINT
  int period;
  std::uint64_t shows_after;
};

// Runs `steps` steps through the chooser with the profile's costs; `period` answers the
// chooser's question for the tape's period.
Drive DriveChooser(PathChooser& chooser, const CostProfile& cost, std::uint64_t steps,
                   TapePeriod period = {}, const FillingProfile& filling = {}) {
  Drive d;
  double noise_state = 0.5;
  while (d.total < steps) {
    if (chooser.WantsTapePeriod()) {
      chooser.SetTapePeriod(d.total >= period.shows_after ? period.period : 0);
    }
    const PathChooser::Stretch s = chooser.Next();
    const auto k = static_cast<std::size_t>(s.block_size);
    const std::uint64_t made = std::min<std::uint64_t>(s.steps, steps - d.total);
    const double ns = static_cast<double>(made) * cost(s.block_size, d.total, d.steps_at[k], made);
    const MemoFilling filled = filling ? filling(s.block_size, d.steps_at[k], made) : MemoFilling{};
    if (d.first_sizes.size() < 32) d.first_sizes.push_back(s.block_size);
    d.steps_at[k] += made;
    const std::uint64_t half = steps / 2;
    if (d.total + made > half) d.late_at[k] += d.total + made - std::max(d.total, half);
    d.total += made;
    // A little deterministic jitter, as a real clock has.
    noise_state = std::fmod(noise_state * 3.7 + 0.123, 1.0);
    chooser.Account(static_cast<std::uint32_t>(made),
                    static_cast<std::uint64_t>(ns * (0.97 + 0.06 * noise_state)) + 1, filled);
  }
  return d;
}

// A cost per step at every size from a table, with no blocks at the plain loop's 5 ns.
CostProfile Flat(std::array<double, 17> ns) {
  return [ns](int size, std::uint64_t, std::uint64_t, std::uint64_t) {
    return ns[static_cast<std::size_t>(size)];
  };
}

std::array<double, 17> AllAt(double ns) {
  std::array<double, 17> a{};
  a.fill(ns);
  a[0] = 5;
  return a;
}

struct Profile {
  std::string name;
  CostProfile cost;
  std::vector<int> good;  // the sizes that count as the right choice
  double share;           // of all steps on them, at least
  int period = 0;
};

std::vector<Profile> Profiles() {
  std::vector<Profile> p;
  {
    auto ns = AllAt(0.2);
    ns[12] = 0.01;  // twenty times faster than any other size
    p.push_back({"one size clearly best", Flat(ns), {12}, 0.85});
  }
  {
    auto ns = AllAt(0.1);
    ns[8] = 0.01;
    ns[10] = 0.0102;  // within the clock's noise of 8
    p.push_back({"two sizes within noise", Flat(ns), {8, 10}, 0.85});
  }
  p.push_back({"no size pays", Flat(AllAt(8)), {0}, 0.8});
  {
    auto ns = AllAt(0.2);
    ns[9] = 0.005;  // a multiple of the tape's period, in none of the first four
    p.push_back({"the tape's period", Flat(ns), {9}, 0.8, 3});
  }
  return p;
}

TEST(PathChooserTest, SettlesOnTheBestSizeOfEachCostProfile) {
  for (const Profile& profile : Profiles()) {
    SCOPED_TRACE(profile.name);
    PathChooser chooser;
    chooser.Use(RulesNamed(1));
    const Drive d = DriveChooser(chooser, profile.cost, std::uint64_t{1} << 27, profile.period);
    double share = 0;
    for (const int k : profile.good) share += d.Share(k);
    EXPECT_GE(share, profile.share);
    EXPECT_NE(std::find(profile.good.begin(), profile.good.end(), chooser.Chosen()),
              profile.good.end())
        << "chose " << chooser.Chosen();
  }
}

TEST(PathChooserTest, FollowsAMachineWhoseBestSizeChangesWithItsPhase) {
  constexpr std::uint64_t kSteps = std::uint64_t{1} << 28;
  const CostProfile phases = [](int size, std::uint64_t total, std::uint64_t, std::uint64_t) {
    if (size == 0) return 5.0;
    const int best = total < kSteps / 4 ? 4 : 16;
    return size == best ? 0.01 : 0.1;
  };
  PathChooser chooser;
  chooser.Use(RulesNamed(1));
  const Drive d = DriveChooser(chooser, phases, kSteps);
  EXPECT_EQ(chooser.Chosen(), 16);
  EXPECT_GE(d.LateShare(16), 0.8);
}

// A counter's windows at its best size take thousands of steps: a short trial stretch cuts
// them short and sees that size as slow as plain steps, once its tape has grown. The size keeps
// its choice by what its own long stretches cost.
TEST(PathChooserTest, KeepsASizeThatIsFastOnlyInLongStretches) {
  constexpr std::uint64_t kSteps = std::uint64_t{1} << 28;
  const CostProfile counter = [](int size, std::uint64_t total, std::uint64_t,
                                 std::uint64_t stretch) {
    if (size == 0) return 5.0;
    if (size != 8) return 0.2;
    return total < (1U << 16) || stretch >= (1U << 17) ? 0.01 : 1.0;
  };
  PathChooser chooser;
  chooser.Use(RulesNamed(1));
  const Drive d = DriveChooser(chooser, counter, kSteps);
  EXPECT_EQ(chooser.Chosen(), 8);
  EXPECT_GE(d.Share(8), 0.9);
}

// A counter whose best size holds its whole low end in one window: until its memo has the
// windows, every stretch at that size simulates windows of thousands of steps, and a stretch
// shorter than they are cuts them short, so that no trial gets past that. After the first rounds
// it is given long stretches of its own, and keeps its choice through the long stretches in
// which a new long window is simulated once more (one in four).
TEST(PathChooserTest, GivesASizeWithLongWindowsTheStretchesToFillItsMemo) {
  constexpr std::uint64_t kSteps = std::uint64_t{1} << 32;
  constexpr std::uint64_t kLearnt = std::uint64_t{1} << 16;
  constexpr std::uint64_t kLongStretch = std::uint64_t{1} << 17;
  int long_stretches = 0;  // at 12, once learnt
  const auto simulating = [&](std::uint64_t at, std::uint64_t stretch) {
    return at < kLearnt || stretch < kLongStretch || long_stretches % 4 == 3;
  };
  const CostProfile counter = [&](int size, std::uint64_t, std::uint64_t at,
                                  std::uint64_t stretch) {
    if (size == 0) return 5.0;
    if (size == 8) return 0.05;
    if (size != 12) return 0.5;
    return simulating(at, stretch) ? 4.0 : 0.005;
  };
  const FillingProfile filling = [&](int size, std::uint64_t at, std::uint64_t stretch) {
    if (size != 12) return MemoFilling{};
    const bool simulated = simulating(at, stretch);
    if (at >= kLearnt && stretch >= kLongStretch) ++long_stretches;
    return simulated ? MemoFilling{stretch, stretch / 4096 + 1} : MemoFilling{};
  };
  for (const bool reported : {true, false}) {
    SCOPED_TRACE(reported ? "long windows reported" : "no filling reported");
    long_stretches = 0;
    PathChooser chooser;
    chooser.Use(RulesNamed(1));
    const Drive d =
        DriveChooser(chooser, counter, kSteps, 0, reported ? filling : FillingProfile{});
    if (reported) {
      EXPECT_EQ(chooser.Chosen(), 12);
      EXPECT_GE(d.LateShare(12), 0.8);
    } else {
      // Without the report, the trials alone never see it: the next best size is kept.
      EXPECT_EQ(chooser.Chosen(), 8);
    }
  }
}

TEST(PathChooserTest, ARuleChangeChoosesAgainAndChangingBackResumesTheEarlierChoice) {
  auto a = AllAt(0.2);
  a[16] = 0.01;
  auto b = AllAt(0.2);
  b[6] = 0.01;
  PathChooser chooser;
  chooser.Use(RulesNamed(1));
  DriveChooser(chooser, Flat(a), std::uint64_t{1} << 26);
  EXPECT_EQ(chooser.Chosen(), 16);

  chooser.Use(RulesNamed(2));
  const Drive second = DriveChooser(chooser, Flat(b), std::uint64_t{1} << 26);
  EXPECT_EQ(chooser.Chosen(), 6);
  EXPECT_GE(second.Share(6), 0.8);

  // Back to the first rules: their size runs at once, before any trial.
  chooser.Use(RulesNamed(1));
  EXPECT_FALSE(chooser.Choosing());
  EXPECT_EQ(chooser.Next().block_size, 16);
  const std::uint64_t trials = chooser.Trials();
  const Drive back = DriveChooser(chooser, Flat(a), std::uint64_t{1} << 17);
  EXPECT_EQ(back.first_sizes, std::vector<int>{16});
  EXPECT_EQ(chooser.Trials(), trials);  // its first 2^17 steps need no trial
  DriveChooser(chooser, Flat(a), std::uint64_t{1} << 24);
  EXPECT_EQ(chooser.Chosen(), 16);

  // A fresh chooser remembers nothing.
  chooser.Reset();
  chooser.Use(RulesNamed(1));
  EXPECT_TRUE(chooser.Choosing());
}

TEST(PathChooserTest, OnAPeriodicTapeTriesOnlyMultiplesOfThePeriod) {
  auto ns = AllAt(0.2);
  ns[10] = 0.01;
  // 8 cuts a tape of period 5 apart. A tape that shows its period within 8's first trial ends
  // that trial early; one that shows it only later has the trial run in full, and is asked again.
  struct Case {
    const char* name;
    std::uint64_t shows_after;
    std::uint64_t most_at_8;
  };
  for (const Case& c : {Case{"at once", 0, 1U << 14}, Case{"after 8's trial", 50'000, 1U << 20}}) {
    SCOPED_TRACE(c.name);
    PathChooser chooser;
    chooser.Use(RulesNamed(1));
    const Drive d = DriveChooser(chooser, Flat(ns), std::uint64_t{1} << 26, {5, c.shows_after});
    // 8 first, then the size for period 5, its other multiples and no blocks, in every round.
    std::vector<int> sizes;
    for (const int k : d.first_sizes) {
      if (sizes.empty() || sizes.back() != k) sizes.push_back(k);
    }
    ASSERT_GE(sizes.size(), 2U);
    EXPECT_EQ(sizes[0], 8);
    EXPECT_EQ(sizes[1], 10);
    for (std::size_t i = 1; i < sizes.size(); ++i) {
      EXPECT_EQ(sizes[i] % 5, 0) << "stretch " << i << " at size " << sizes[i];
    }
    for (int k = 1; k <= kMaxBlockSize; ++k) {
      if (k % 5 != 0 && k != 8) {
        EXPECT_EQ(d.steps_at[static_cast<std::size_t>(k)], 0U) << k;
      }
    }
    EXPECT_LT(d.steps_at[8], c.most_at_8);
    EXPECT_EQ(chooser.Chosen(), 10);
    EXPECT_GE(d.Share(10), 0.9);
  }
}

TEST(PathChooserTest, BlockSizeForATapesPeriod) {
  const std::array<std::pair<int, int>, 12> cases{{{0, 0},
                                                   {1, 0},
                                                   {2, 12},
                                                   {3, 12},
                                                   {5, 10},
                                                   {7, 14},
                                                   {8, 8},
                                                   {9, 9},
                                                   {11, 11},
                                                   {13, 13},
                                                   {16, 16},
                                                   {17, 0}}};
  for (const auto& [period, size] : cases) {
    EXPECT_EQ(BlockSizeForPeriod(period), size) << "period " << period;
  }
}

TEST(PathChooserTest, TapePeriodNearTheHead) {
  struct Case {
    std::string name;
    std::string tape;
    std::int64_t head;
    int period;
  };
  const std::string blank(600, '0');
  const auto repeat = [](const std::string& unit, std::size_t n) {
    std::string s;
    while (s.size() < n) s += unit;
    return s.substr(0, n);
  };
  const std::vector<Case> cases{
      {"blank", blank, 300, 0},
      {"a young tape: 60 written cells amid blank ones",
       blank.substr(0, 270) + repeat("10110", 60) + blank.substr(0, 270), 300, 5},
      {"too few written cells to tell", blank.substr(0, 290) + "110110" + blank, 300, 0},
      {"period 3 on both sides", repeat("110", 600), 300, 3},
      {"period 5 left, blank right", repeat("10110", 300) + blank.substr(0, 300), 300, 5},
      {"blank left, period 7 right", blank.substr(0, 300) + repeat("1101000", 300), 300, 7},
      {"periods 2 and 3: their lcm", repeat("10", 300) + repeat("110", 300), 300, 6},
      {"no period up to 16",
       "1101001000100001000001000000100000001000000001000000000100000000001" + blank, 30, 0},
      {"period 4 with two cells near the head being rewritten",
       [&] {
         std::string t = repeat("1100", 600);
         t[301] = '0';
         t[303] = '1';
         return t;
       }(),
       300, 4},
      {"period 4 with every fifth period broken", repeat("1100110011001100111000000000", 600), 300,
       0},
      {"the head at the tape's start", repeat("1100", 600), 0, 4},
      {"the head at the tape's end", repeat("1100", 600), 600, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TapePeriodNear(c.tape.data(), static_cast<std::int64_t>(c.tape.size()), c.head),
              c.period)
        << c.name;
  }
}

}  // namespace
}  // namespace turing::engine
