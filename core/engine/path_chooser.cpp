// The chooser's policy: the opening, the chosen size's stretches, the trials and their
// judgement; and the tape-period probe.
#include "core/engine/path_chooser.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <numeric>

namespace turing::engine {
namespace {

// Every value the policy is tuned by, with the reason for it.
struct Tuning {
  // The opening size and stretch: 12 pays on counters and on bouncers of periods 1, 2, 3, 4 and
  // 6; 4,096 steps write enough of the tape near the head for the period probe to read.
  int opening_size = 12;
  std::uint64_t opening_steps = 1U << 12;
  // The chosen size runs in stretches from 2^12 steps, doubling up to 2^24: long enough that the
  // clock's cost is small beside them, short enough that a trial can come when it is due.
  std::uint64_t first_run_stretch = 1U << 12;
  std::uint64_t longest_run_stretch = 1U << 24;
  // A stretch of fewer steps says nothing of a size's cost, its few windows all new.
  std::uint64_t judged_steps = 1U << 12;
  // All trials together take at most a quarter of the time on the rules: the chosen size, if
  // it is the best, keeps 4/5 of its speed. A trial starts only with 2 µs of that share left,
  // so that a short run does not pay for a trial that cannot end.
  std::uint64_t trial_share = 4;
  std::uint64_t shortest_trial_ns = 2'000;
  // A trial's stretches start at 2^12 steps and double up to 2^22, never much past the time
  // the trial has left at its last cost per step.
  std::uint64_t first_trial_stretch = 1U << 12;
  std::uint64_t longest_trial_stretch = 1U << 22;
  // A stretch that simulated at most 1/16 of its steps ran with its memo holding its windows:
  // its cost is what the size costs from now on.
  std::uint64_t settled = 16;
  // A challenger is chosen when its settled stretch costs at most 7/8 of the chosen size's
  // cheaper recent stretch: a clock's noise or one stretch's luck does not switch.
  std::uint64_t switch_eighths = 7;
  // A challenger four times dearer than the chosen size in a stretch that was mostly not
  // filling its memo is far behind: its trial ends at once.
  std::uint64_t far_behind = 4;
  // A size gets its next trial once the time on the rules has grown four times (a machine
  // changes as its tape grows, and a memo that did not settle gets four times as long), or 16
  // times after it was far behind.
  std::uint64_t retry_growth = 4;
  std::uint64_t far_retry_growth = 16;
  // No plain step costs less than 0.7 ns (each reads the cell the one before wrote); a chosen
  // size cheaper per step than that pays for sure, and no blocks gets its trial only after
  // every size's.
  std::uint64_t plain_step_floor_ps = 700;
};
constexpr Tuning kTuning{};

// The tape cells on each side of the head that the period probe reads.
constexpr std::int64_t kProbeCells = 256;

}  // namespace

int BlockSizeForPeriod(int period) {
  if (period < kMinBlockSize || period > kMaxBlockSize) return 0;
  int best = 0;
  for (int k = period; k <= kMaxBlockSize; k += period) {
    if (best == 0 || std::abs(k - 12) < std::abs(best - 12)) best = k;
  }
  return best;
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
  wants_period_ = false;
  for (std::size_t i = 0; i < kRemembered; ++i) {
    if (!remembered_used_[i] || !(remembered_[i].rules == rules)) continue;
    // A rule set seen before runs its chosen size at once; a trial it was in is over, as the
    // memo starts empty for it.
    now_ = remembered_[i];
    if (now_.phase != ChooserPhase::kRunning) now_.phase = ChooserPhase::kRunning;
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
  assert(steps > 0 && steps <= UINT32_MAX && "a stretch has steps that fit the engine's count");
  return {size, static_cast<std::uint32_t>(steps)};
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
  now_.recent_count = 0;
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
      wants_period_ = true;
      event.decision = ChooserDecision::kOpened;
      break;
    case ChooserPhase::kRunning:
      Run(steps, ns, filling, event);
      break;
    case ChooserPhase::kTrial:
      Judge(steps, ns, filling, event);
      break;
  }
  event.chosen = now_.chosen;
  Record(event);
}

void PathChooser::Run(std::uint32_t steps, std::uint64_t ns, MemoFilling filling,
                      ChooserEvent& event) {
  event.decision = ChooserDecision::kRan;
  if (steps >= kTuning.judged_steps) {
    // Every long stretch counts, its memo settled or not: a size whose memo never settles costs
    // what its stretches cost. Of the last two the cheaper is its cost, as one new long window
    // simulated spoils one stretch.
    const Cost cost{std::max<std::uint64_t>(ns, 1), steps};
    now_.recent[1] = now_.recent[0];
    now_.recent[0] = cost;
    now_.recent_count = std::min<std::uint32_t>(now_.recent_count + 1, 2);
    if (kTuning.settled * filling.steps <= steps) {
      SizeRecord& r = now_.sizes[Slot(now_.chosen)];
      r.cost = cost;
      r.measured = true;
    }
  }
  now_.run_stretch = std::min(2 * now_.run_stretch, kTuning.longest_run_stretch);
  if (now_.recent_count > 0) StartTrial();
}

bool PathChooser::StartTrial() {
  const std::uint64_t share = now_.elapsed_ns / kTuning.trial_share;
  if (share < now_.trial_ns + kTuning.shortest_trial_ns) return false;
  // No blocks first, unless the chosen size is plainly faster than any plain step.
  const Cost chosen = ChosenCost();
  const bool none_first = 1000 * chosen.ns >= kTuning.plain_step_floor_ps * chosen.steps;
  int pick = 0;
  const auto consider = [&](int size) {
    if (pick != 0 || size == now_.chosen || !Candidate(size)) return;
    if (now_.sizes[Slot(size)].trials == 0) pick = size;
  };
  if (none_first) consider(kNoBlocks);
  for (const int k : kTrialOrder) consider(k);
  consider(kNoBlocks);
  if (pick == 0) {
    // Every candidate has had a trial: the one whose next is longest due, once it is due.
    std::uint64_t due = now_.elapsed_ns + 1;
    const auto older = [&](int size) {
      const SizeRecord& r = now_.sizes[Slot(size)];
      if (size != now_.chosen && Candidate(size) && r.next_at < due) {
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
  now_.challenger_stretch = kTuning.first_trial_stretch;
  now_.trial_left_ns = share - now_.trial_ns;
  // The tape may show a period by now, or another one; asked once the time has doubled.
  if (now_.elapsed_ns >= 2 * now_.asked_at_ns) {
    now_.asked_at_ns = now_.elapsed_ns;
    wants_period_ = true;
  }
  return true;
}

void PathChooser::Judge(std::uint32_t steps, std::uint64_t ns, MemoFilling filling,
                        ChooserEvent& event) {
  assert(now_.challenger != now_.chosen && "a trial is of another size than the chosen one");
  now_.trial_ns += ns;
  now_.trial_left_ns -= std::min(now_.trial_left_ns, ns);
  const Cost cost{std::max<std::uint64_t>(ns, 1), steps};
  const Cost chosen = ChosenCost();
  const bool judged = steps >= kTuning.judged_steps;
  if (judged && (now_.challenger == kNoBlocks || kTuning.settled * filling.steps <= steps)) {
    SizeRecord& r = now_.sizes[Slot(now_.challenger)];
    r.cost = cost;
    r.measured = true;
    if (!cost.Under(chosen, kTuning.switch_eighths)) {
      EndTrial(ChooserDecision::kLost, kTuning.retry_growth, event);
      return;
    }
    // The size given way keeps its cost, and gets a trial again like any other.
    SizeRecord& was = now_.sizes[Slot(now_.chosen)];
    was.cost = chosen;
    was.measured = true;
    was.next_at = now_.elapsed_ns * kTuning.retry_growth;
    const int winner = now_.challenger;
    EndTrial(ChooserDecision::kSwitched, kTuning.retry_growth, event);
    Choose(winner);
    return;
  }
  if (judged && 2 * filling.steps < steps && !cost.Under(chosen, 8 * kTuning.far_behind)) {
    EndTrial(ChooserDecision::kDropped, kTuning.far_retry_growth, event);
    return;
  }
  if (now_.trial_left_ns == 0) {
    EndTrial(ChooserDecision::kUnsettled, kTuning.retry_growth, event);
    return;
  }
  // The next stretch is longer, as far as the trial's time left allows at this cost.
  const std::uint64_t affordable = now_.trial_left_ns * steps / cost.ns;
  now_.challenger_stretch =
      std::clamp(std::min(2 * now_.challenger_stretch, affordable), kTuning.judged_steps,
                 kTuning.longest_trial_stretch);
  event.decision = ChooserDecision::kTrialOn;
}

void PathChooser::EndTrial(ChooserDecision decision, std::uint64_t wait_factor,
                           ChooserEvent& event) {
  SizeRecord& r = now_.sizes[Slot(now_.challenger)];
  r.next_at = now_.elapsed_ns * wait_factor;
  ++r.trials;
  ++trials_;
  now_.phase = ChooserPhase::kRunning;
  event.decision = decision;
}

void PathChooser::SetTapePeriod(int period) {
  wants_period_ = false;
  now_.period = period;
  const bool chosen_cut = !Candidate(now_.chosen);
  if (chosen_cut) Choose(BlockSizeForPeriod(period));
  if (now_.phase == ChooserPhase::kTrial && (chosen_cut || !Candidate(now_.challenger))) {
    // The trial had not begun: another candidate takes it, if one is due and the chosen size
    // has a cost to beat.
    now_.phase = ChooserPhase::kRunning;
    if (now_.recent_count > 0) StartTrial();
    wants_period_ = false;
  }
  ChooserEvent event;
  event.decision = ChooserDecision::kPeriod;
  event.block_size = now_.phase == ChooserPhase::kTrial ? now_.challenger : now_.chosen;
  event.chosen = now_.chosen;
  event.period = period;
  Record(event);
}

}  // namespace turing::engine
