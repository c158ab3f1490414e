// The chooser's policy: the opening, the chosen size's stretches, the trials and their
// judgement; and the tape-period probe.
#include "core/engine/path_chooser.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <numeric>

namespace turing::engine {
namespace {

// Every value the policy is tuned by, with the reason for it. Measured on the corpus benchmark
// by kind of machine (`BM_Corpus`, `BM_UserHorizon`).
struct Tuning {
  // The opening size and stretch: 8 is the fastest size on most bouncers and sparse tapes and
  // fits tapes of period 2 and 4; 4,096 steps write enough of the tape near the head for the
  // period probe to read.
  int opening_size = 8;
  std::uint64_t opening_steps = 1U << 12;
  // An opening's or a trial's window may run on to four times the stretch's steps: a window
  // cut short is not remembered, but one too long to pay must not cost a trial much.
  std::uint64_t overrun = 4;
  // The chosen size runs in stretches from 2^12 steps, doubling up to 2^24: long enough that
  // the clock's cost is small beside them, short enough that a trial can come when it is due.
  std::uint64_t first_run_stretch = 1U << 12;
  std::uint64_t longest_run_stretch = 1U << 24;
  // A stretch of fewer steps says nothing of a size's cost: its few windows are all new.
  std::uint64_t judged_steps = 1U << 12;
  // All trials together take at most 1/16 of the time on the rules, and one begins only when
  // 32 µs of that share are free: a run of 20 million steps at a good size takes 0.1 to 0.5 ms,
  // and each trial costs its size's memo filling. With 1/8, or 8 µs, bouncers and sparse
  // machines lost 5 to 15 % to trials that found nothing better.
  std::uint64_t trial_share = 16;
  std::uint64_t shortest_trial_ns = 32'000;
  // Where the chosen size (not no blocks, which is chosen only when it beat the sizes) costs
  // 60 ps a step or more, a better size is likely and pays far more than it costs to find:
  // counters at blocks of 8 cost 90 to 280 ps a step and run 3 to 12 times faster at 15 or 16;
  // bouncers and sparse tapes cost 5 to 14 ps at their best size. There trials take up to 1/4
  // of the time, one begins with 8 µs free, 16 is the first size tried on a tape without a
  // period, and a trial that ends lost or dropped is followed by the next. Waiting until the
  // share paid for the chosen size's stretches up to the judged length wherever it is dear kept
  // counters best at 16 on 8 for 5 % of their steps, at 0.54 of that size; waiting only where
  // its cost falls with the length (below), they reach 0.68 to 0.83. With 18 ps,
  // bouncers' and sparse tapes' early stretches counted as dear and they lost 10 %; giving
  // counters more trials by their small tape alone cost those whose best size is 8 or 9 a third.
  std::uint64_t dear_step_ps = 60;
  // A size that a counter's opening chose (below) is dear from 8 ps a step: the right one costs
  // 2 to 4 ps there once its memo holds the windows, a wrong one 13 to 18 (13 on counters best
  // at 10, 12 or 16), and at 60 ps no trial came within 20 million steps. Its trials keep the
  // usual order, 12 first: 16 first cost a counter best at 12 half its speed.
  std::uint64_t opening_dear_step_ps = 8;
  std::uint64_t dear_trial_share = 4;
  std::uint64_t dear_shortest_trial_ns = 8'000;
  // From 300 ps a step, blocks hardly pay (the compiled loop costs 500 to 700 ps): there trials
  // take up to half the time. On machines where only one size and its multiples pay, 8 costs 550
  // to 900 ps at first and the size that pays 50 to 100 times less; with a quarter, they ran
  // at 0.5 of their best size and as much as twice as slowly from one run to the next. Bouncers
  // and sparse tapes cost at most 130 ps at 8 by the first trial, counters from 8 100 to 530.
  std::uint64_t very_dear_step_ps = 300;
  std::uint64_t very_dear_trial_share = 2;
  // A cost falls with the length where the judged length's is under half of 2^12 steps' (a
  // bouncer's, whose short stretches hold only part of a sweep; a trial begun with less than
  // the chosen size took to the judged length ends without a verdict again and again): a
  // counter's at 8 differs by a tenth between them.
  std::uint64_t falling_cost_eighths = 4;
  // Trials begin once the chosen size has run a stretch of 2^16 steps (length class 4), and are
  // judged at that length or longer: a bouncer's cost per step falls with the stretch's length,
  // as a short one holds only part of a sweep, and the chosen size's short stretches came while
  // its memo was filling.
  int trial_length_class = 4;
  std::uint64_t first_trial_stretch = 1U << 12;
  std::uint64_t longest_trial_stretch = 1U << 24;
  // The chosen size's cost at a length is recent when it ran within the last 15/16 of the time
  // on the rules; a trial runs on to a length with a recent cost, as the machine changes.
  std::uint64_t recent_share = 16;
  // A stretch that simulated at most 1/16 of its steps ran with its memo holding its windows:
  // its cost is what the size costs from now on.
  std::uint64_t settled = 16;
  // A challenger is chosen when two stretches at its judged length each cost at most 7/8 of the
  // chosen size's at that length: sizes within noise of each other do not switch back and forth
  // (each switch fills a memo again), and one lucky stretch does not switch.
  std::uint64_t switch_eighths = 7;
  std::uint32_t wins_to_switch = 2;
  // From its third stretch, a challenger four times dearer than the chosen size at that length
  // while simulating under half its steps in short windows is far behind: its trial ends. Its
  // first stretches run while its pause after failed tries is still long.
  std::uint64_t far_behind = 4;
  int drop_class = 2;
  // Windows of 256 steps or more simulated are long (a counter's, where one window holds its low
  // end): such a size runs slowly until its memo holds them, however little one stretch
  // simulates. It is never dropped, its trial jumps to stretches of 2^17 steps and goes on while
  // it has time left, and is judged at the chosen size's longest length.
  std::uint64_t long_window = 256;
  std::uint64_t long_window_stretch = 1U << 17;
  // A size gets its next trial once the time on the rules has grown four times after a verdict
  // (the machine changes as its tape grows), twice after none (its memo keeps what it learnt),
  // and sixteen times after it was far behind; a size that gave way to a challenger four times
  // too (trying it again at once measured no better).
  std::uint64_t retry_growth = 4;
  std::uint64_t long_retry_growth = 2;
  std::uint64_t far_retry_growth = 16;
  std::uint64_t given_way_growth = 4;
  // No plain step costs less than 0.7 ns (each reads the cell the one before wrote): where the
  // chosen size costs more, no blocks gets its trial at once; elsewhere after every size's.
  std::uint64_t plain_step_floor_ps = 700;
  // Where it costs 0.2 ns a step or more (a twentieth of a plain step here), no blocks is the
  // first of the sizes never tried: machines on which no size pays run the compiled loop, which
  // crosses runs, at 0.5 to 0.7 ns a step.
  std::uint64_t none_soon_ps = 200;
  // The opening's windows are long where they averaged 80 steps or more, outlasting where one
  // was longer than the opening's 4,096 steps, unfinished where one ran on to the opening's
  // limit (four times its steps). On the corpus, counters' openings averaged 94 to 2,724 steps
  // a window, or outlasted it (two) or did not finish (three), bouncers' and sparse tapes' 13
  // to 72.
  std::uint64_t long_opening_window = 80;
  // On a tape without a period, a counter's opening chooses a size at once: trials from 8 came
  // too late to pay in a run of 20 million steps, and the sizes part only after 2^18 steps or
  // so, when the best one has run a third of its whole time. After long windows 13: the fifteen
  // such counters of the corpus run best at 12 to 14, 3 to 14 times faster than at 8, and 13
  // comes within 0.5 to 1 of the best (12 gave the same geomean with more machines under half
  // their best; trials of 12 and 14 beside 13 cost more than they found). After long windows
  // that took every step of the opening (none met twice) 12: they run longer at 13, and of the
  // eight such counters found, 12 was best on seven (13 within 0.11 to 0.53 of it) and 10 on
  // one (12 within 0.77). After a window that outlasted the opening 10: best at 10 or 11, and 10
  // within 0.87 of the best on the three found. After one that did not finish 7: larger blocks
  // make those windows outlast their bound, and 7 was best on five of six (0.73 of 8 on the
  // sixth), 8 up to 4.5 times slower; on 16 found later, on ten (8 on the rest, 7 within 0.44
  // to 0.83 of it).
  int long_opening_size = 13;
  int all_new_opening_size = 12;
  int outlasting_opening_size = 10;
  int unfinished_opening_size = 7;
};
constexpr Tuning kTuning{};

// The size a counter's opening chooses, or 0.
int SizeAfterOpening(OpeningWindows opening) {
  switch (opening) {
    case OpeningWindows::kShort:
      return 0;
    case OpeningWindows::kLong:
      return kTuning.long_opening_size;
    case OpeningWindows::kAllNew:
      return kTuning.all_new_opening_size;
    case OpeningWindows::kOutlasting:
      return kTuning.outlasting_opening_size;
    case OpeningWindows::kUnfinished:
      return kTuning.unfinished_opening_size;
  }
  return 0;
}

OpeningWindows OpeningWindowsOf(std::uint64_t steps, const MemoFilling& filling) {
  if (steps >= kTuning.overrun * kTuning.opening_steps) return OpeningWindows::kUnfinished;
  if (filling.steps > kTuning.opening_steps * filling.windows) return OpeningWindows::kOutlasting;
  if (filling.windows != 0 && filling.steps >= kTuning.long_opening_window * filling.windows) {
    return filling.steps == steps ? OpeningWindows::kAllNew : OpeningWindows::kLong;
  }
  return OpeningWindows::kShort;
}

// The tape cells on each side of the head that the period probe reads.
constexpr std::int64_t kProbeCells = 256;

}  // namespace

int BlockSizeForPeriod(int period) {
  if (period < kMinBlockSize || period > kMaxBlockSize) return 0;
  // The smallest multiple from 8 up: blocks of 8 to 10 cells are the fastest on most bouncers.
  int k = period;
  while (k < 8) k += period;
  return k;  // at most 14 for a period under 8, the period itself from 8 up
}

int TapePeriodNear(const char* tape, std::int64_t length, std::int64_t head) {
  // A period holds where at most one cell pair in twenty differs: the cells the machine is
  // rewriting near the head do not hide it.
  const auto period_of = [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t p = 1; p <= kMaxBlockSize; ++p) {
      if (to - from < std::max<std::int64_t>(3 * p, 24)) return 0;
      const std::int64_t allowed = (to - from - p) / 20;
      std::int64_t differ = 0;
      for (std::int64_t i = from; i + p < to && differ <= allowed; ++i) {
        differ += tape[i] != tape[i + p] ? 1 : 0;
      }
      if (differ <= allowed) return static_cast<int>(p);
    }
    return 0;
  };
  // The blank tape beyond the written cells is left out, so that a young tape shows its period.
  std::int64_t from = std::max<std::int64_t>(0, head - kProbeCells);
  while (from < head && tape[from] == '0') ++from;
  std::int64_t to = std::min(length, head + kProbeCells);
  while (to > head && tape[to - 1] == '0') --to;
  const int left = period_of(from, head);
  const int right = period_of(head, to);
  // A blank side has period 1 and says nothing; two periods together repeat with their lcm.
  if (left <= 1) return right;
  if (right <= 1) return left;
  const int both = std::lcm(left, right);
  return both <= kMaxBlockSize ? both : left;
}

void PathChooser::Reset() {
  ChooserTrace* const trace = trace_;
  *this = PathChooser{};
  trace_ = trace;
}

void PathChooser::Use(const CompiledRules& rules) {
  if (known_ && rules == now_.rules) return;
  if (known_) {
    // The rule set's own entry if it has one, else the oldest.
    std::size_t slot = next_remembered_;
    for (std::size_t i = 0; i < kRemembered; ++i) {
      if (remembered_used_[i] && remembered_[i].rules == now_.rules) slot = i;
    }
    if (slot == next_remembered_) next_remembered_ = (next_remembered_ + 1) % kRemembered;
    remembered_[slot] = now_;
    remembered_used_[slot] = true;
  }
  known_ = true;
  for (std::size_t i = 0; i < kRemembered; ++i) {
    if (!remembered_used_[i] || !(remembered_[i].rules == rules)) continue;
    // A rule set seen before runs its chosen size at once (or opens again, if it never got
    // past its opening); a trial it was in is over, as the memo starts empty for it.
    now_ = remembered_[i];
    if (now_.phase == ChooserPhase::kTrial) now_.phase = ChooserPhase::kRunning;
    now_.run_stretch = kTuning.first_run_stretch;
    return;
  }
  now_ = RuleSetChoice{};
  now_.rules = rules;
  now_.chosen = kTuning.opening_size;
}

PathChooser::Stretch PathChooser::Next() {
  assert(known_ && "Use comes before Next");
  std::uint64_t steps = 0;
  int size = now_.chosen;
  switch (now_.phase) {
    case ChooserPhase::kOpening:
      steps = kTuning.opening_steps;
      break;
    case ChooserPhase::kRunning:
      steps = now_.run_stretch;
      break;
    case ChooserPhase::kTrial:
      steps = now_.challenger_stretch;
      size = now_.challenger;
      break;
  }
  assert(steps > 0 && steps <= UINT32_MAX / 4 && "a stretch has steps that fit the engine's count");
  // The chosen size finishes every window it begins, so that its memo learns them all; an
  // opening or a trial at most four times its steps, so that a size whose windows are too long
  // to pay costs a bounded time to find out.
  const std::uint64_t most =
      now_.phase == ChooserPhase::kRunning ? UINT32_MAX : kTuning.overrun * steps;
  return {size, static_cast<std::uint32_t>(steps), static_cast<std::uint32_t>(most)};
}

bool PathChooser::Candidate(int size) const {
  if (size == kNoBlocks || BlockSizeForPeriod(now_.period) == 0) return true;
  return size % now_.period == 0;
}

PathChooser::Cost PathChooser::ChosenCost() const {
  assert(now_.recent_count > 0 && "the chosen size has run a long stretch");
  if (now_.recent_count == 1 || now_.recent[0].Below(now_.recent[1])) return now_.recent[0];
  return now_.recent[1];
}

void PathChooser::Choose(int size) {
  now_.chosen = size;
  now_.from_opening = false;
  now_.recent_count = 0;
  now_.by_length = {};
  now_.ran_at = {};
  now_.longest_class = -1;
  now_.run_stretch = kTuning.first_run_stretch;
}

void PathChooser::Record(const ChooserEvent& event) const {
  if (trace_ != nullptr) trace_->Record(event);
}

void PathChooser::Account(std::uint32_t steps, std::uint64_t ns, MemoFilling filling) {
  const Stretch asked = Next();
  ChooserEvent event;
  event.block_size = asked.block_size;
  event.asked = asked.steps;
  event.steps = steps;
  event.ns = ns;
  event.filling = filling;
  now_.elapsed_ns += ns;
  switch (now_.phase) {
    case ChooserPhase::kOpening:
      // Its memo was empty: the stretch says nothing of the size's cost.
      now_.phase = ChooserPhase::kRunning;
      now_.run_stretch = kTuning.first_run_stretch;
      now_.asked_at_ns = now_.elapsed_ns;
      now_.opening = OpeningWindowsOf(steps, filling);
      now_.wants_period = true;
      event.decision = ChooserDecision::kOpened;
      break;
    case ChooserPhase::kRunning:
      Run(steps, ns, event);
      break;
    case ChooserPhase::kTrial:
      Judge(steps, ns, filling, event);
      break;
  }
  event.chosen = now_.chosen;
  Record(event);
}

int PathChooser::LengthClass(std::uint64_t steps) {
  if (steps < kTuning.judged_steps) return -1;
  const int j = static_cast<int>(std::bit_width(steps) - std::bit_width(kTuning.judged_steps));
  return std::min(j, static_cast<int>(kLengthClasses) - 1);
}

PathChooser::Cost PathChooser::ChosenAt(int length_class) const {
  for (int j = std::min(length_class, now_.longest_class); j >= 0; --j) {
    const Cost& c = now_.by_length[static_cast<std::size_t>(j)];
    if (c.steps != 0) return c;
  }
  return ChosenCost();
}

int PathChooser::JudgedClass() const {
  // 2^16 steps, or the shortest length at which the chosen size ran recently, if longer.
  int recent = now_.longest_class;
  for (int j = 0; j < now_.longest_class; ++j) {
    const auto i = static_cast<std::size_t>(j);
    if (now_.by_length[i].steps != 0 && kTuning.recent_share * now_.ran_at[i] >= now_.elapsed_ns) {
      recent = j;
      break;
    }
  }
  return std::max(std::min(now_.longest_class, kTuning.trial_length_class), recent);
}

void PathChooser::Run(std::uint32_t steps, std::uint64_t ns, ChooserEvent& event) {
  event.decision = ChooserDecision::kRan;
  const int j = LengthClass(steps);
  if (j >= 0) {
    // Every long stretch counts, its memo settled or not: a size whose memo never settles costs
    // what its stretches cost. Of the last two the cheaper is its cost, as one new long window
    // simulated spoils one stretch.
    const Cost cost{std::max<std::uint64_t>(ns, 1), steps};
    now_.recent[1] = now_.recent[0];
    now_.recent[0] = cost;
    now_.recent_count = std::min<std::uint32_t>(now_.recent_count + 1, 2);
    now_.by_length[static_cast<std::size_t>(j)] = cost;
    now_.ran_at[static_cast<std::size_t>(j)] = now_.elapsed_ns;
    now_.longest_class = std::max(now_.longest_class, j);
  }
  now_.run_stretch = std::min(2 * now_.run_stretch, kTuning.longest_run_stretch);
  // Trials begin once the chosen size has run a stretch of the length they are judged at: its
  // shorter ones came while its memo was filling, and would make any challenger look cheap.
  if (now_.longest_class >= kTuning.trial_length_class) StartTrial();
}

bool PathChooser::Dear() const {
  return now_.chosen != kNoBlocks &&
         ChosenCost().AtLeastPs(now_.from_opening ? kTuning.opening_dear_step_ps
                                                  : kTuning.dear_step_ps);
}

std::uint64_t PathChooser::TrialShare() const {
  if (!Dear()) return kTuning.trial_share;
  return ChosenCost().AtLeastPs(kTuning.very_dear_step_ps) ? kTuning.very_dear_trial_share
                                                           : kTuning.dear_trial_share;
}

bool PathChooser::StartTrial() {
  const auto open = [&](int size) { return size != now_.chosen && Candidate(size); };
  const Cost chosen = ChosenCost();
  const bool from_opening = now_.from_opening;
  const bool dear = Dear();
  const std::uint64_t share = now_.elapsed_ns / TrialShare();
  const std::uint64_t left = share - std::min(share, now_.trial_ns);
  // A dear trial begins with 8 µs free. Where the chosen size's cost per step falls with the
  // stretch's length (a bouncer's early stretches, which hold only part of a sweep), it waits
  // until its share pays for the stretches up to the length it is judged at, at what the chosen
  // size paid for them: a trial begun with less ends without a verdict.
  std::uint64_t shortest = dear ? kTuning.dear_shortest_trial_ns : kTuning.shortest_trial_ns;
  const int judged_class = JudgedClass();
  const Cost& shortest_run = now_.by_length[0];
  const bool falls = shortest_run.steps != 0 &&
                     ChosenAt(judged_class).Under(shortest_run, kTuning.falling_cost_eighths);
  if (dear && falls) {
    std::uint64_t judged_ns = 0;
    for (int j = 0; j <= judged_class; ++j) {
      const Cost& c = now_.by_length[static_cast<std::size_t>(j)];
      const std::uint64_t steps = kTuning.judged_steps << j;
      judged_ns += c.steps != 0 ? c.ns * steps / c.steps : chosen.ns * steps / chosen.steps;
    }
    shortest = std::max(kTuning.dear_shortest_trial_ns, judged_ns);
  }
  // No blocks is tried at once where the chosen size is no faster than a plain step could be:
  // its trial is one short stretch, and where no size pays it is the one that does.
  const bool none_first = chosen.AtLeastPs(kTuning.plain_step_floor_ps);
  int pick = 0;
  if (none_first && open(kNoBlocks) && now_.sizes[Slot(kNoBlocks)].trials == 0) {
    pick = kNoBlocks;
  } else if (left < shortest) {
    return false;
  }
  std::uint64_t stretch = kTuning.first_trial_stretch;
  // First a size whose last trial ended without a verdict, once it is due: it waits for twice
  // its last trial's time, and the other sizes wait with it.
  std::uint64_t due = now_.elapsed_ns + 1;
  if (pick == 0) {
    for (const int k : kTrialOrder) {
      const SizeRecord& r = now_.sizes[Slot(k)];
      if (open(k) && r.resumes && r.next_at < due) {
        due = r.next_at;
        pick = k;
      }
    }
  }
  if (pick > 0) {
    const SizeRecord& r = now_.sizes[Slot(pick)];
    if (left < 2 * r.last_trial_ns) return false;
    stretch = std::max(stretch, r.last_stretch);
  }
  if (pick == 0) {
    // Then the sizes never tried; no blocks first where the chosen size is not plainly far
    // faster than plain steps, else last; the largest size next where the chosen one is dear on a
    // tape without a period (but for a size a counter's opening chose): a counter's.
    const auto untried = [&](int size) {
      if (pick == 0 && open(size) && now_.sizes[Slot(size)].trials == 0) pick = size;
    };
    if (chosen.AtLeastPs(kTuning.none_soon_ps)) untried(kNoBlocks);
    if (dear && !from_opening && now_.period == 0) untried(kMaxBlockSize);
    for (const int k : kTrialOrder) untried(k);
    untried(kNoBlocks);
  }
  if (pick == 0) {
    // Then the one whose next trial is longest due, once it is due.
    const auto older = [&](int size) {
      const SizeRecord& r = now_.sizes[Slot(size)];
      if (open(size) && r.next_at < due) {
        due = r.next_at;
        pick = size;
      }
    };
    older(kNoBlocks);
    for (const int k : kTrialOrder) older(k);
  }
  if (pick == 0) return false;
  now_.phase = ChooserPhase::kTrial;
  now_.challenger = pick;
  now_.challenger_stretch = stretch;
  now_.trial_left_ns = left;
  now_.trial_spent_ns = 0;
  now_.trial_long = false;
  now_.trial_wins = 0;
  // The tape may show a period by now, or another one; asked once the time has doubled.
  if (now_.elapsed_ns >= 2 * now_.asked_at_ns) {
    now_.asked_at_ns = now_.elapsed_ns;
    now_.wants_period = true;
  }
  return true;
}

void PathChooser::Judge(std::uint32_t steps, std::uint64_t ns, MemoFilling filling,
                        ChooserEvent& event) {
  assert(now_.challenger != now_.chosen && "a trial is of another size than the chosen one");
  now_.trial_ns += ns;
  now_.trial_spent_ns += ns;
  now_.trial_left_ns -= std::min(now_.trial_left_ns, ns);
  const Cost cost{std::max<std::uint64_t>(ns, 1), steps};
  const int j = LengthClass(steps);
  const bool none = now_.challenger == kNoBlocks;
  // No blocks costs the same per step at any length; a size is set against the chosen one at
  // the stretch's length.
  const Cost against = none ? ChosenCost() : ChosenAt(j);
  const bool settled = none || kTuning.settled * filling.steps <= steps;
  // Far behind only where its windows are short: a size with long windows (a counter's) runs
  // slowly until its memo holds them, however little a single stretch simulates.
  const bool long_windows =
      now_.trial_long || now_.sizes[Slot(now_.challenger)].long_windows ||
      (filling.steps >= kTuning.long_window * filling.windows && filling.windows != 0);
  now_.trial_long = long_windows;
  if (j >= kTuning.drop_class && !long_windows && 2 * filling.steps < steps &&
      !cost.Under(against, 8 * kTuning.far_behind)) {
    EndTrial(ChooserDecision::kDropped, kTuning.far_retry_growth, event);
    return;
  }
  // A trial runs up to 2^16 steps a stretch, or as long as the chosen size's where its windows
  // are long; never into a stretch that its time left would not pay for.
  const int target = none ? 0 : long_windows ? now_.longest_class : JudgedClass();
  // What filling long windows takes is bounded by the windows, not by the stretch's length: such
  // a trial goes on while it has any time left, and so does one after its first stretch, whose
  // windows were all new.
  const bool first_stretch = now_.trial_spent_ns == ns;
  const bool next_fits =
      long_windows || first_stretch ? now_.trial_left_ns > 0 : 2 * ns <= now_.trial_left_ns;
  if (j >= target && settled) {
    if (!cost.Under(against, kTuning.switch_eighths)) {
      EndTrial(ChooserDecision::kLost, kTuning.retry_growth, event);
      return;
    }
    // A win is confirmed by a second stretch of the same length, so that one lucky stretch (or
    // an unlucky one of the chosen size) does not switch.
    if (++now_.trial_wins < kTuning.wins_to_switch) {
      event.decision = ChooserDecision::kTrialOn;
      return;
    }
    // The size given way gets a trial again like any other.
    SizeRecord& was = now_.sizes[Slot(now_.chosen)];
    was.next_at = now_.elapsed_ns * kTuning.given_way_growth;
    const int winner = now_.challenger;
    EndTrial(ChooserDecision::kSwitched, kTuning.retry_growth, event);
    Choose(winner);
    return;
  }
  // Out of time before the length it is judged at, or there with its memo still filling: no
  // verdict. The next trial goes on from here, once twice this one's time is there to spend
  // (its memo keeps what it learnt).
  if (!next_fits || j >= target) {
    EndTrial(ChooserDecision::kUnsettled, kTuning.long_retry_growth, event, true);
    return;
  }
  // Long windows need stretches longer than they are, or they are cut short and never learnt.
  now_.challenger_stretch = std::min(
      std::max(2 * now_.challenger_stretch, long_windows ? kTuning.long_window_stretch : 0),
      kTuning.longest_trial_stretch);
  event.decision = ChooserDecision::kTrialOn;
}

void PathChooser::EndTrial(ChooserDecision decision, std::uint64_t wait_factor, ChooserEvent& event,
                           bool resumes) {
  SizeRecord& r = now_.sizes[Slot(now_.challenger)];
  r.next_at = now_.elapsed_ns * wait_factor;
  r.resumes = resumes;
  r.long_windows = now_.trial_long;
  r.last_trial_ns = now_.trial_spent_ns;
  r.last_stretch = now_.challenger_stretch;
  ++r.trials;
  ++trials_;
  now_.phase = ChooserPhase::kRunning;
  event.decision = decision;
  // Where the chosen size is dear, the next trial follows a verdict against the challenger at
  // once if its share allows: each stretch of the chosen size in between costs its dearness. Not
  // one that ran out of time: the next would start as short of it.
  const bool verdict = decision == ChooserDecision::kLost || decision == ChooserDecision::kDropped;
  if (verdict && Dear()) StartTrial();
}

void PathChooser::SetTapePeriod(int period) {
  now_.wants_period = false;
  now_.period = period;
  const bool chosen_cut = !Candidate(now_.chosen);
  if (chosen_cut) Choose(BlockSizeForPeriod(period));
  // Right after the opening (no stretch has run since), a counter's tape.
  const bool after_opening = now_.phase == ChooserPhase::kRunning && now_.longest_class < 0;
  if (after_opening && period == 0 && SizeAfterOpening(now_.opening) != 0) {
    Choose(SizeAfterOpening(now_.opening));
    now_.from_opening = true;
  }
  if (now_.phase == ChooserPhase::kTrial && (chosen_cut || !Candidate(now_.challenger))) {
    // The trial had not begun: another candidate takes it, if one is due and the chosen size
    // has a cost to beat.
    now_.phase = ChooserPhase::kRunning;
    if (now_.longest_class >= kTuning.trial_length_class) StartTrial();
  }
  ChooserEvent event;
  event.decision = ChooserDecision::kPeriod;
  event.block_size = now_.phase == ChooserPhase::kTrial ? now_.challenger : now_.chosen;
  event.chosen = now_.chosen;
  event.period = period;
  Record(event);
}

}  // namespace turing::engine
