// The path chooser driven by scripted costs: each profile says what a step costs at each block
// size (and as the run goes on), and the test checks which size the chooser settles on and how
// many of the steps it gets. No clock and no machine are involved.
#include "core/engine/path_chooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace turing::engine {
namespace {

// Nanoseconds per step at a block size (kNoBlocks: none), given the steps made so far in all and
// at that size, and the length of the stretch.
using CostProfile = std::function<double(int size, std::uint64_t total_steps,
                                         std::uint64_t steps_at_size, std::uint64_t stretch)>;

CompiledRules RulesNamed(std::uint8_t tag) {
  CompiledRules rules;
  rules.rule[0].next = tag;
  return rules;
}

std::size_t Slot(int size) { return size == kNoBlocks ? 0 : static_cast<std::size_t>(size); }

// The trial stretches' time and the whole time, from the chooser's trace.
class TrialTime final : public ChooserTrace {
 public:
  void Record(const ChooserEvent& e) override {
    if (e.decision == ChooserDecision::kPeriod) return;
    all += e.ns;
    // A challenger's stretch is of another size than the one chosen before it; the chosen size's
    // stretches beside it in a trial are not the trial's.
    const bool trial = e.block_size != chosen_before;
    chosen_before = e.chosen;
    if (trial) ns += e.ns;
    if (trial && e.decision != ChooserDecision::kTrialOn) ++trials_of[Slot(e.block_size)];
    if (e.decision == ChooserDecision::kOpened) chosen_before = e.chosen;
    // The most the trials ever took beyond their share, at any point of the run.
    if (trial && ns > all / 16) over = std::max(over, ns - all / 16);
  }
  int chosen_before = 8;
  std::uint64_t ns = 0;
  std::uint64_t all = 0;
  std::uint64_t over = 0;
  std::array<std::uint64_t, 17> trials_of{};  // trials by size
};

// Every decision but the period's answers, in order.
class Decisions final : public ChooserTrace {
 public:
  void Record(const ChooserEvent& e) override {
    if (e.decision != ChooserDecision::kPeriod) events.push_back(e);
  }
  std::vector<ChooserEvent> events;
};

struct Drive {
  std::array<std::uint64_t, 17> steps_at{};  // by size (slot 0: none), over the whole drive
  std::array<std::uint64_t, 17> late_at{};   // in the drive's second half
  std::uint64_t total = 0;
  std::vector<int> first_sizes;  // the first stretches' sizes, in order

  double Share(int size) const {
    return static_cast<double>(steps_at[Slot(size)]) / static_cast<double>(total);
  }
  double LateShare(int size) const {
    std::uint64_t late = 0;
    for (const std::uint64_t n : late_at) late += n;
    return static_cast<double>(late_at[Slot(size)]) / static_cast<double>(late);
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

// The steps a stretch makes, given its size and what Next asked for (by default, as asked).
using MadeProfile = std::function<std::uint64_t(int size, const PathChooser::Stretch& asked)>;

// The engine reads the clock in a stretch with a due time about this often, in steps.
constexpr std::uint64_t kStepsPerReading = 1U << 16;

// Runs `steps` steps through the chooser with the profile's costs; `period` answers the
// chooser's question for the tape's period. A stretch with a due time is costed a reading's
// steps at a time, and ends, overdue, at the first reading past it, as the engine ends it.
Drive DriveChooser(PathChooser& chooser, const CostProfile& cost, std::uint64_t steps,
                   TapePeriod period = {}, const FillingProfile& filling = {},
                   const MadeProfile& made_by = {}) {
  Drive d;
  double noise_state = 0.5;
  while (d.total < steps) {
    if (chooser.WantsTapePeriod()) {
      chooser.SetTapePeriod(d.total >= period.shows_after ? period.period : 0);
    }
    const PathChooser::Stretch s = chooser.Next();
    const std::size_t k = Slot(s.block_size);
    std::uint64_t made =
        std::min<std::uint64_t>(made_by ? made_by(s.block_size, s) : s.steps, steps - d.total);
    double ns = 0;
    bool overdue = false;
    if (s.due_ns == 0) {
      ns = static_cast<double>(made) * cost(s.block_size, d.total, d.steps_at[k], made);
    } else {
      const auto due = static_cast<double>(s.DueNs(static_cast<std::uint32_t>(made)));
      std::uint64_t done = 0;
      while (done < made && !overdue) {
        const std::uint64_t part = std::min(kStepsPerReading, made - done);
        ns += static_cast<double>(part) *
              cost(s.block_size, d.total + done, d.steps_at[k] + done, made);
        done += part;
        overdue = ns >= due && done < made;
      }
      made = done;
    }
    const MemoFilling filled = filling ? filling(s.block_size, d.steps_at[k], made) : MemoFilling{};
    if (d.first_sizes.size() < 32) d.first_sizes.push_back(s.block_size);
    d.steps_at[k] += made;
    const std::uint64_t half = steps / 2;
    if (d.total + made > half) d.late_at[k] += d.total + made - std::max(d.total, half);
    d.total += made;
    // A little deterministic jitter, as a real clock has.
    noise_state = std::fmod(noise_state * 3.7 + 0.123, 1.0);
    chooser.Account(static_cast<std::uint32_t>(made),
                    static_cast<std::uint64_t>(ns * (0.97 + 0.06 * noise_state)) + 1, filled,
                    overdue);
  }
  return d;
}

// A cost per step at every size from a table ([0]: none), with no blocks at the plain loop's
// 5 ns.
CostProfile Flat(std::array<double, 17> ns) {
  return [ns](int size, std::uint64_t, std::uint64_t, std::uint64_t) { return ns[Slot(size)]; };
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
    ns[16] = 0.01;  // twenty times faster than any other size
    p.push_back({"one size clearly best", Flat(ns), {16}, 0.85});
  }
  {
    auto ns = AllAt(0.2);
    ns[3] = 0.01;  // the last size of all to get its trial
    p.push_back({"the smallest size best", Flat(ns), {3}, 0.8});
  }
  {
    auto ns = AllAt(0.1);
    ns[10] = 0.01;
    ns[12] = 0.0102;  // within the clock's noise of 10
    p.push_back({"two sizes within noise", Flat(ns), {10, 12}, 0.85});
  }
  p.push_back({"no size pays", Flat(AllAt(8)), {kNoBlocks}, 0.8});
  {
    auto ns = AllAt(0.2);
    ns[9] = 0.005;  // the size for the tape's period
    p.push_back({"the tape's period", Flat(ns), {9}, 0.9, 3});
  }
  return p;
}

TEST(PathChooserTest, SettlesOnTheBestSizeOfEachCostProfile) {
  for (const Profile& profile : Profiles()) {
    SCOPED_TRACE(profile.name);
    PathChooser chooser;
    chooser.Use(RulesNamed(1));
    const Drive d = DriveChooser(chooser, profile.cost, std::uint64_t{1} << 34, profile.period);
    double share = 0;
    for (const int k : profile.good) share += d.Share(k);
    EXPECT_GE(share, profile.share);
    EXPECT_NE(std::find(profile.good.begin(), profile.good.end(), chooser.Chosen()),
              profile.good.end())
        << "chose " << chooser.Chosen();
  }
}

// A size far behind gets its next trial once the time so far has grown sixteen times: the
// chooser follows a change of phase within that.
TEST(PathChooserTest, FollowsAMachineWhoseBestSizeChangesWithItsPhase) {
  constexpr std::uint64_t kSteps = std::uint64_t{1} << 36;
  const CostProfile phases = [](int size, std::uint64_t total, std::uint64_t, std::uint64_t) {
    if (size == kNoBlocks) return 5.0;
    const int best = total < kSteps / 64 ? 4 : 16;
    return size == best ? 0.01 : 0.1;
  };
  PathChooser chooser;
  chooser.Use(RulesNamed(1));
  const Drive d = DriveChooser(chooser, phases, kSteps);
  EXPECT_EQ(chooser.Chosen(), 16);
  EXPECT_GE(d.LateShare(16), 0.8);
}

// A bouncer's cost per step falls with the stretch's length, as a short stretch holds only part
// of a sweep: in a trial's stretches the better size (by a third) costs more than the chosen
// one's long stretches, and only a comparison at equal length shows it better. Its short
// stretches cost 60 ps a step and more: a trial begun with less time than the chosen size paid
// for the lengths up to the judged one ends without a verdict, again and again.
TEST(PathChooserTest, JudgesATrialAgainstTheChosenSizeAtTheSameLength) {
  const CostProfile bouncer = [](int size, std::uint64_t, std::uint64_t, std::uint64_t stretch) {
    if (size == kNoBlocks) return 5.0;
    const double per_step = size == 12 ? 0.015 : 0.02;
    return per_step * (1 + 262144.0 / static_cast<double>(stretch));
  };
  PathChooser chooser;
  chooser.Use(RulesNamed(1));
  const Drive d = DriveChooser(chooser, bouncer, std::uint64_t{1} << 30);
  EXPECT_EQ(chooser.Chosen(), 12);
  EXPECT_GE(d.LateShare(12), 0.8);
}

// A counter's best size has windows of thousands of steps: until its memo holds them, each of
// its stretches simulates them at the cost of plain steps, and it runs slower than the chosen
// size; a trial that judged it by that would drop it. It gets longer trials each time (the
// memo keeps what the last one learnt) until it settles, and is chosen.
TEST(PathChooserTest, GivesASizeWithLongWindowsTheTrialsToFillItsMemo) {
  constexpr std::uint64_t kSteps = std::uint64_t{1} << 32;
  constexpr std::uint64_t kToLearn = std::uint64_t{1} << 20;  // steps at 16 before it settles
  const CostProfile counter = [&](int size, std::uint64_t, std::uint64_t at, std::uint64_t) {
    if (size == kNoBlocks) return 5.0;
    if (size == 8) return 0.05;
    if (size != 16) return 0.5;
    return at < kToLearn ? 5.0 : 0.002;
  };
  const FillingProfile filling = [&](int size, std::uint64_t at, std::uint64_t stretch) {
    if (size != 16 || at >= kToLearn) return MemoFilling{};
    return MemoFilling{stretch, stretch / 2048 + 1};
  };
  PathChooser chooser;
  chooser.Use(RulesNamed(1));
  const Drive d = DriveChooser(chooser, counter, kSteps, 0, filling);
  EXPECT_EQ(chooser.Chosen(), 16);
  EXPECT_GE(d.LateShare(16), 0.9);
}

// Trials keep to their share of the time (a thirty-second where the chosen size is cheap) over a
// run, overshooting it only by the stretches a size far behind runs before its cost is judged at
// 2^16 steps; such a size is tried again only once the time has doubled.
TEST(PathChooserTest, TrialsKeepToTheirShareAndSizesFarBehindWait) {
  auto ns = AllAt(0.1);
  ns[8] = 0.01;
  ns[2] = 2.0;  // 200 times dearer than 8, with short windows
  TrialTime time;
  PathChooser chooser;
  chooser.SetTrace(&time);
  chooser.Use(RulesNamed(1));
  DriveChooser(chooser, Flat(ns), std::uint64_t{1} << 34);
  EXPECT_LE(time.ns, time.all / 32 + time.all / 100);
  // 2's stretches of 2^12 to 2^16 steps and the second at 2^16: 0.4 ms at 2 ns a step.
  EXPECT_LE(time.over, 400'000U);
  // About 2^34 steps at 0.01 ns take 170 ms; 2's first trial comes after 2.5 ms, and the time
  // doubles six times from there.
  EXPECT_LE(time.trials_of[2], 7U);
  EXPECT_EQ(chooser.Chosen(), 8);
}

// Where the chosen size costs 15 ps a step or more on a tape without a period (a counter's at
// blocks of 8), the largest size gets the first trial, once 8 has run a stretch of 2^16 steps
// to be judged by; here 16 is far ahead and is chosen at once. Once no blocks is chosen, however
// dear its steps, trials keep to the least share.
TEST(PathChooserTest, ADearChosenSizeHasItsTrialsSoonerAndTheLargestFirst) {
  auto ns = AllAt(0.3);
  ns[8] = 0.15;
  ns[16] = 0.01;
  PathChooser chooser;
  chooser.Use(RulesNamed(1));
  const Drive d = DriveChooser(chooser, Flat(ns), std::uint64_t{1} << 22);
  EXPECT_EQ(chooser.Chosen(), 16);
  const auto first_other =
      std::find_if(d.first_sizes.begin(), d.first_sizes.end(), [](int size) { return size != 8; });
  ASSERT_NE(first_other, d.first_sizes.end());
  EXPECT_EQ(*first_other, 16);
  // The opening, then 2^12 to 2^16 steps.
  EXPECT_EQ(first_other - d.first_sizes.begin(), 6);

  PathChooser none_chosen;
  none_chosen.Use(RulesNamed(2));
  const Drive plain = DriveChooser(none_chosen, Flat(AllAt(8)), std::uint64_t{1} << 26);
  EXPECT_EQ(none_chosen.Chosen(), kNoBlocks);
  EXPECT_GE(plain.LateShare(kNoBlocks), 0.9);
}

// Where the chosen size costs 60 ps a step or more on a tape without a period (8 on a machine
// where only 12 pays), 16 comes first and no blocks next; and 12, whose first stretch fills its
// memo at 3 ns a step, resumes where that stretch left it, and wins at once, on a stretch of its
// own, where it runs 100 times faster.
TEST(PathChooserTest, AVeryDearSizesTrialsFollowOneAnother) {
  for (const int period : {0, 1}) {
    SCOPED_TRACE(period);
    auto ns = AllAt(0.5);
    ns[0] = 1.0;
    const CostProfile cost = [&](int size, std::uint64_t, std::uint64_t at_size, std::uint64_t) {
      if (size == 12) return at_size == 0 ? 3.0 : 0.005;
      return ns[Slot(size)];
    };
    Decisions trace;
    PathChooser chooser;
    chooser.SetTrace(&trace);
    chooser.Use(RulesNamed(1));
    DriveChooser(chooser, cost, std::uint64_t{1} << 22, TapePeriod{period});
    EXPECT_EQ(chooser.Chosen(), 12);
    const auto& e = trace.events;
    std::vector<int> challengers;
    for (const ChooserEvent& x : e) {
      if (x.decision == ChooserDecision::kTrialOn && x.block_size != 8 &&
          std::find(challengers.begin(), challengers.end(), x.block_size) == challengers.end()) {
        challengers.push_back(x.block_size);
      }
    }
    ASSERT_GE(challengers.size(), 3U);
    EXPECT_EQ(challengers[0], 16);
    EXPECT_EQ(challengers[1], kNoBlocks);
    EXPECT_EQ(challengers.back(), 12);
    const auto won = std::find_if(e.begin(), e.end(), [](const ChooserEvent& x) {
      return x.decision == ChooserDecision::kSwitched;
    });
    ASSERT_NE(won, e.end());
    EXPECT_EQ(won->block_size, 12);  // its own stretch, not a pair's second
  }
}

// Where blocks hardly pay, trials may take up to half the time, against a quarter where the
// chosen size is dear and a sixteenth elsewhere.
TEST(PathChooserTest, TrialsTakeUpToHalfTheTimeWhereBlocksHardlyPay) {
  TrialTime time;
  PathChooser chooser;
  chooser.SetTrace(&time);
  chooser.Use(RulesNamed(1));
  auto ns = AllAt(0.5);
  ns[0] = 1.0;
  DriveChooser(chooser, Flat(ns), std::uint64_t{1} << 21);
  EXPECT_GT(time.ns, time.all / 4);
  EXPECT_LE(time.ns, time.all / 2 + time.all / 50);
}

// What the opening shows of its windows decides where the chooser goes from it: on a tape
// without a period, long windows (a counter's low end) run 12 at once, a window that outlasted
// the opening 10, one that ran on to the opening's limit (four times its steps) 7; short
// windows, or a tape with a period, keep 8.
TEST(PathChooserTest, ACountersOpeningChoosesTheSizeForItsWindowsAtOnce) {
  struct Case {
    const char* name;
    std::uint32_t made;  // the opening's steps, asked for 4,096
    MemoFilling opening;
    int period;
    int next;  // the size of the stretch after the opening
  };
  const Case cases[] = {
      {"long windows", 4200, {3000, 8}, 0, 12},
      {"long windows on a tape of period 4", 4200, {3000, 8}, 4, 8},
      {"long windows, every step in one", 4200, {4200, 8}, 0, 12},
      {"short windows", 4100, {400, 20}, 0, 8},
      {"just under long", 4100, {79 * 20, 20}, 0, 8},
      {"no windows", 4096, {0, 0}, 0, 8},
      {"a window outlasting the opening", 9000, {9000, 1}, 0, 10},
      {"a window not finished", 16384, {16384, 2}, 0, 7},
      {"a window not finished on a tape of period 3", 16384, {16384, 2}, 3, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathChooser chooser;
    chooser.Use(RulesNamed(1));
    ASSERT_EQ(chooser.Next().block_size, 8);
    chooser.Account(c.made, 10'000, c.opening);
    ASSERT_TRUE(chooser.WantsTapePeriod());
    chooser.SetTapePeriod(c.period);
    EXPECT_EQ(chooser.Next().block_size, c.next);
    EXPECT_EQ(chooser.Chosen(), c.next);
  }
}

// A paced batch's parts (2^16 steps, then twice as many each) cut the chosen size's first
// stretches, whose windows run on a few steps past their end (11 here: the stretch of 2^15 then
// ends its part just short of half its length), so that of those up to 2^17 steps only the one
// of 2^16 measures the size. Where 8's steps cost as much there as two stretches before (a
// counter's), 16's trial follows that one stretch; where they cost less on each longer stretch
// (a bouncer's sweeps growing), or a stall makes that stretch half as dear again, it waits for a
// second.
TEST(PathChooserTest, AFlatCostHasItsTrialAfterOneStretchAFallingOneAfterTwo) {
  struct Case {
    const char* name;
    bool falling;
    bool stalled;             // the stretch of 2^16 steps takes half as long again
    std::size_t first_trial;  // the index of 16's first stretch
  };
  for (const Case c : {Case{"flat", false, false, 6}, Case{"falling", true, false, 8},
                       Case{"flat with a stall", false, true, 8}}) {
    SCOPED_TRACE(c.name);
    const CostProfile cost = [&](int size, std::uint64_t total, std::uint64_t,
                                 std::uint64_t stretch) {
      if (size == 16) return 0.01;
      if (size != 8) return 0.3;
      if (c.stalled && stretch >= (1U << 16) && total < (1U << 17)) return 0.15 * 1.5;
      return c.falling ? 0.06 * std::sqrt(65536.0 /
                                          static_cast<double>(std::max<std::uint64_t>(total, 4096)))
                       : 0.15;
    };
    std::uint64_t made_so_far = 0;
    std::uint64_t part_end = 1U << 16;
    std::uint64_t part = 1U << 16;
    const MadeProfile parts = [&](int, const PathChooser::Stretch& asked) {
      const std::uint64_t made = std::min<std::uint64_t>(asked.steps + 11, part_end - made_so_far);
      made_so_far += made;
      if (made_so_far == part_end) {
        part *= 2;
        part_end += part;
      }
      return made;
    };
    PathChooser chooser;
    chooser.Use(RulesNamed(1));
    const Drive d = DriveChooser(chooser, cost, std::uint64_t{1} << 22, {}, {}, parts);
    const auto first_other =
        std::find_if(d.first_sizes.begin(), d.first_sizes.end(), [](int k) { return k != 8; });
    ASSERT_NE(first_other, d.first_sizes.end());
    EXPECT_EQ(*first_other, 16);
    EXPECT_EQ(static_cast<std::size_t>(first_other - d.first_sizes.begin()), c.first_trial);
  }
}

// A size chosen at the opening for a counter's windows is judged like any other: where 16 is five
// times cheaper than the 12 the opening chose, a trial of 16 (the first in the usual order after
// 12) has it chosen within 2^24 steps, and 10, dearer and next in that order, never runs.
TEST(PathChooserTest, ASizeTheOpeningChoseGivesWayToACheaperOne) {
  auto ns = AllAt(0.3);
  ns[12] = 0.01;
  ns[16] = 0.002;
  const FillingProfile filling = [&](int size, std::uint64_t at, std::uint64_t) {
    return size == 8 && at == 0 ? MemoFilling{3000, 8} : MemoFilling{};
  };
  PathChooser chooser;
  chooser.Use(RulesNamed(1));
  const Drive d = DriveChooser(chooser, Flat(ns), std::uint64_t{1} << 24, {}, filling);
  EXPECT_EQ(chooser.Chosen(), 16);
  EXPECT_EQ(d.first_sizes[1], 12);
  EXPECT_EQ(d.steps_at[10], 0U);
}

// After an opening whose window did not end within its limit, the 7 it chose runs, and 8, the
// size above it, gets the first trial: such a counter's windows outlast larger blocks' bound only
// while it is young, and here 8 is four times cheaper. The larger sizes, whose windows still
// outlast their bound of 2^16 - 1 steps (each stretch makes just that many, at the plain loop's
// cost), are each judged far behind on those stretches, not left unsettled.
TEST(PathChooserTest, AnUnfinishedOpeningsSizeGivesWayToTheSizeAboveIt) {
  auto ns = AllAt(0.15);
  ns[7] = 0.002;
  ns[8] = 0.0005;
  const MadeProfile made = [](int size, const PathChooser::Stretch& asked) -> std::uint64_t {
    if (size <= 8) return asked.steps;
    return std::min<std::uint64_t>(asked.most, (std::uint64_t{1} << 16) - 1);
  };
  Decisions trace;
  PathChooser chooser;
  chooser.SetTrace(&trace);
  chooser.Use(RulesNamed(1));
  ASSERT_EQ(chooser.Next().block_size, 8);
  chooser.Account(16384, 10'000, {16384, 2});
  DriveChooser(chooser, Flat(ns), std::uint64_t{1} << 33, {}, {}, made);
  EXPECT_EQ(chooser.Chosen(), 8);
  const auto& e = trace.events;
  const auto first_trial = std::find_if(e.begin(), e.end(), [](const ChooserEvent& x) {
    return x.decision == ChooserDecision::kTrialOn || x.decision == ChooserDecision::kSwitched;
  });
  ASSERT_NE(first_trial, e.end());
  EXPECT_EQ(first_trial->block_size, 8);
  int larger_ended = 0;
  for (const ChooserEvent& x : e) {
    if (x.block_size <= 8 || x.decision == ChooserDecision::kTrialOn) continue;
    ++larger_ended;
    EXPECT_EQ(x.decision, ChooserDecision::kLost) << x.block_size;
  }
  EXPECT_GE(larger_ended, 2);
}

// What any good policy keeps, whatever its tuning: a challenger cheaper at the same moment wins
// within its share, though not far ahead (so by pairs of stretches); and a cost that falls over
// the run for every size alike (a bouncer's sweeps growing) never makes the right size lose to
// one measured later.
TEST(PathChooserTest, ACheaperSizeWinsAndDriftAloneMakesTheRightSizeLoseNothing) {
  const struct {
    const char* name;
    double ratio;  // 12's cost against 8's, at the same moment
    int right;
  } cases[] = {{"12 cheaper by a third", 0.67, 12}, {"12 dearer by a third", 1.33, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CostProfile drifting = [&](int size, std::uint64_t total, std::uint64_t, std::uint64_t) {
      // Every size's cost falls twentyfold over the run, at each moment alike.
      const double drift = 1.0 / (1.0 + static_cast<double>(total) / 1e8);
      const double base = size == 12 ? 0.02 * c.ratio : size == 8 ? 0.02 : 0.1;
      return (size == kNoBlocks ? 5.0 : base) * drift;
    };
    TrialTime time;
    PathChooser chooser;
    chooser.SetTrace(&time);
    chooser.Use(RulesNamed(1));
    const Drive d = DriveChooser(chooser, drifting, std::uint64_t{1} << 31);
    EXPECT_EQ(chooser.Chosen(), c.right);
    EXPECT_GE(d.LateShare(c.right), 0.9);
    EXPECT_LE(time.ns, time.all / 8);
  }
}

// One stall of the clock, in any one stretch, changes no verdict: the chooser ends on the same
// size and runs it as long, whichever stretch the stall fell in.
TEST(PathChooserTest, OneStallOfTheClockChangesNoVerdict) {
  for (const auto& [twelve, right] : {std::pair{0.012, 12}, std::pair{0.024, 8}}) {
    SCOPED_TRACE(right);
    auto ns = AllAt(0.1);
    ns[8] = 0.02;
    ns[12] = twelve;  // cheaper or dearer, but not far: pairs decide
    const CostProfile cost = Flat(ns);
    for (std::size_t stalled = 1; stalled < 60; ++stalled) {
      SCOPED_TRACE(stalled);
      std::size_t n = 0;
      const CostProfile with_stall = [&](int size, std::uint64_t total, std::uint64_t at,
                                         std::uint64_t stretch) {
        // 100 µs on top of the stretch's time.
        const double extra = n++ == stalled ? 1e5 / static_cast<double>(stretch) : 0.0;
        return cost(size, total, at, stretch) + extra;
      };
      PathChooser chooser;
      chooser.Use(RulesNamed(1));
      const Drive d = DriveChooser(chooser, with_stall, std::uint64_t{1} << 30);
      EXPECT_EQ(chooser.Chosen(), right);
      EXPECT_GE(d.LateShare(right), 0.9);
    }
  }
}

// A chosen size that grows 170 times dearer in the middle of a long stretch, as blocks of 16 do
// on a counter whose carries come to outlast their windows: the stretch ends at its due time,
// and the size cheapest from then on takes over. Run to its end, the stretch alone would cost
// up to 27 ms, against 1.9 ms for the whole run at the best size of each half.
TEST(PathChooserTest, AStretchGrownDearEndsOverdueAndTheSizeCheapestFromThenTakesOver) {
  constexpr std::uint64_t kJump = std::uint64_t{1} << 30;
  const CostProfile jump = [](int size, std::uint64_t total, std::uint64_t, std::uint64_t) {
    if (size == kNoBlocks) return 5.0;
    if (size == 16) return total < kJump ? 0.0003 : 0.05;
    return size == 14 ? 0.0015 : 0.02;
  };
  Decisions decisions;
  PathChooser chooser;
  chooser.SetTrace(&decisions);
  chooser.Use(RulesNamed(1));
  const Drive d = DriveChooser(chooser, jump, 2 * kJump);
  double ns = 0;
  bool overdue = false;
  for (const ChooserEvent& e : decisions.events) {
    ns += static_cast<double>(e.ns);
    overdue = overdue || (e.overdue && e.block_size == 16 && e.steps < e.asked);
  }
  EXPECT_TRUE(overdue);
  EXPECT_EQ(chooser.Chosen(), 14);
  EXPECT_GE(d.LateShare(14), 0.8);
  const double best = static_cast<double>(kJump) * (0.0003 + 0.0015);
  EXPECT_LE(ns, 1.5 * best) << "best sizes " << best << " ns";
}

TEST(PathChooserTest, ARuleChangeChoosesAgainAndChangingBackResumesTheEarlierChoice) {
  auto a = AllAt(0.2);
  a[16] = 0.01;
  auto b = AllAt(0.2);
  b[6] = 0.01;
  PathChooser chooser;
  chooser.Use(RulesNamed(1));
  DriveChooser(chooser, Flat(a), std::uint64_t{1} << 32);
  EXPECT_EQ(chooser.Chosen(), 16);

  chooser.Use(RulesNamed(2));
  EXPECT_EQ(chooser.Phase(), ChooserPhase::kOpening);
  const Drive second = DriveChooser(chooser, Flat(b), std::uint64_t{1} << 34);
  EXPECT_EQ(chooser.Chosen(), 6);
  EXPECT_GE(second.LateShare(6), 0.8);

  // Back to the first rules: their size runs at once, before any trial.
  chooser.Use(RulesNamed(1));
  EXPECT_EQ(chooser.Phase(), ChooserPhase::kRunning);
  EXPECT_EQ(chooser.Next().block_size, 16);
  const Drive back = DriveChooser(chooser, Flat(a), std::uint64_t{1} << 24);
  EXPECT_EQ(back.first_sizes.front(), 16);
  EXPECT_GE(back.Share(16), 0.9);
  EXPECT_EQ(chooser.Chosen(), 16);

  // A fresh chooser remembers nothing.
  chooser.Reset();
  chooser.Use(RulesNamed(1));
  EXPECT_EQ(chooser.Phase(), ChooserPhase::kOpening);
}

// Rules changed away and back in any phase go on with a stretch that makes steps: in their
// opening they open again, in a trial they run their chosen size.
TEST(PathChooserTest, RulesChangedBackInAnyPhaseGoOn) {
  auto ns = AllAt(0.2);
  ns[8] = 0.1;
  for (const ChooserPhase phase :
       {ChooserPhase::kOpening, ChooserPhase::kRunning, ChooserPhase::kTrial}) {
    SCOPED_TRACE(static_cast<int>(phase));
    PathChooser chooser;
    chooser.Use(RulesNamed(1));
    std::uint64_t steps = 0;
    while (chooser.Phase() != phase && steps < (std::uint64_t{1} << 34)) {
      steps += std::uint64_t{1} << 16;
      DriveChooser(chooser, Flat(ns), std::uint64_t{1} << 16);
    }
    ASSERT_EQ(chooser.Phase(), phase);
    chooser.Use(RulesNamed(2));
    chooser.Use(RulesNamed(1));
    EXPECT_EQ(chooser.Phase(),
              phase == ChooserPhase::kOpening ? ChooserPhase::kOpening : ChooserPhase::kRunning);
    const PathChooser::Stretch next = chooser.Next();
    EXPECT_GT(next.steps, 0U);
    EXPECT_GE(next.most, next.steps);
  }
}

// The tape's period, wanted after the opening, is still wanted when the rules come back before
// it was answered; a chooser without rules chooses nothing.
TEST(PathChooserTest, RulesChangedBackRightAfterTheOpeningStillAskTheTapesPeriod) {
  PathChooser chooser;
  EXPECT_EQ(chooser.Chosen(), kNoBlocks);
  EXPECT_FALSE(chooser.WantsTapePeriod());
  chooser.Use(RulesNamed(1));
  const PathChooser::Stretch opening = chooser.Next();
  chooser.Account(opening.steps, 20'000);
  ASSERT_TRUE(chooser.WantsTapePeriod());
  chooser.Use(RulesNamed(2));
  EXPECT_FALSE(chooser.WantsTapePeriod()) << "the new rules have not opened yet";
  chooser.Use(RulesNamed(1));
  EXPECT_TRUE(chooser.WantsTapePeriod());
}

TEST(PathChooserTest, OnAPeriodicTapeTriesOnlyMultiplesOfThePeriod) {
  auto ns = AllAt(0.2);
  ns[15] = 0.01;
  // 8 opens and cuts a tape of period 5 apart; once the tape shows its period (after the
  // opening, or later), 10 runs, and only 15 and no blocks get trials.
  for (const std::uint64_t shows_after : {std::uint64_t{0}, std::uint64_t{1} << 20}) {
    SCOPED_TRACE(shows_after);
    PathChooser chooser;
    chooser.Use(RulesNamed(1));
    const Drive d = DriveChooser(chooser, Flat(ns), std::uint64_t{1} << 30, {5, shows_after});
    for (int k = kMinBlockSize; k <= kMaxBlockSize; ++k) {
      if (k % 5 == 0) continue;
      // Before the tape shows its period, the other sizes have their trials.
      EXPECT_EQ((shows_after == 0 && k != 8 ? d.steps_at : d.late_at)[Slot(k)], 0U) << k;
    }
    if (shows_after == 0) {
      ASSERT_GE(d.first_sizes.size(), 2U);
      EXPECT_EQ(d.first_sizes[0], 8);
      EXPECT_EQ(d.first_sizes[1], 10);
    }
    EXPECT_EQ(chooser.Chosen(), 15);
    EXPECT_GE(d.LateShare(15), 0.9);
  }
}

TEST(PathChooserTest, BlockSizeForATapesPeriod) {
  const std::array<std::pair<int, int>, 13> cases{{{0, 0},
                                                   {1, 0},
                                                   {2, 8},
                                                   {3, 9},
                                                   {4, 8},
                                                   {5, 10},
                                                   {6, 12},
                                                   {7, 14},
                                                   {8, 8},
                                                   {9, 9},
                                                   {11, 11},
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
