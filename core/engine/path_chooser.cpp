// The chooser's rounds of trials, its judgement of them, and the tape-period probe.
#include "core/engine/path_chooser.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace turing::engine {
namespace {

// The first round tries the likeliest sizes only, as a run may be short (one more on a
// periodic tape); the next ones all.
constexpr std::size_t kFirstRoundSize = 4;
// A trial also lasts at least 20 µs, and a stretch grows until it lasts 5 µs, so that the
// clock's own cost does not decide.
constexpr std::uint64_t kTrialNs = 20'000;
constexpr std::uint64_t kFirstStretch = 1U << 10;
// A warm-up is judged only after this many steps (or at its end): a size's first windows are
// all new, and their simulation is only as fast as plain steps.
constexpr std::uint64_t kWarmJudged = 1U << 11;
constexpr std::uint64_t kLongestStretch = 1U << 20;
constexpr std::uint64_t kStretchNs = 5'000;
// In quarters of the best's cost: dropped at once, dropped in a warm-up, and tried again in
// rounds other than every fourth.
constexpr std::uint64_t kFarBehind = 16;
constexpr std::uint64_t kHopeless = 64;
constexpr std::uint64_t kClose = 6;
// The chosen size runs for eight times as long as the round's trials took, twice that after
// each next round, up to 16 rounds' worth; never less than 2^17 steps and never more than 2^28.
// It is timed as it runs, in stretches from 2^17 steps doubling up to 2^24: a machine speeds up
// as its tape grows, so that a share counted in steps at the trials' rate would be cut short.
constexpr std::uint64_t kRoundShare = 8;
constexpr std::uint64_t kShortestRound = 1U << 17;
constexpr std::uint64_t kLongestRound = 1U << 28;
constexpr std::uint64_t kLongestChosenStretch = 1U << 24;
// A trial stretch spent at least half simulating windows of at least 256 steps each is filling
// the memo with long windows. A probation takes 1/8 of the time on the rules so far, and ends
// early at the first stretch of 2^17 steps or more that simulated less than 1/16 of its steps.
constexpr std::uint64_t kLongWindow = 256;
constexpr std::uint64_t kProbationShare = 8;
constexpr std::uint64_t kSettled = 16;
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

void PathChooser::Use(const CompiledRules& rules) {
  if (known_ && rules == rules_) return;
  if (known_) Remember();
  rules_ = rules;
  known_ = true;
  round_ = 0;
  elapsed_ns_ = 0;
  long_windows_ = 0;
  probation_state_.fill(Probation::kNone);
  probation_at_.fill(0);
  probation_spent_ = 0;
  won_probation_ = 0;
  probation_size_ = 0;
  last_cost_.fill(Cost{});
  have_previous_ = false;
  have_best_ = false;
  order_ = kCandidates;
  for (Remembered& r : remembered_) {
    if (!r.used || !(r.rules == rules)) continue;
    // A rule set seen before: its choice runs at once, for one share, and the rounds go on
    // from where they were.
    chosen_ = r.chosen;
    round_ = r.round;
    best_ = r.best;
    previous_best_ = r.best;
    have_best_ = true;
    have_previous_ = true;
    order_size_ = kCandidates.size();
    trial_ = order_size_;
    Choose(0);
    return;
  }
  chosen_ = 0;
  StartRound();
}

void PathChooser::Remember() {
  if (!have_best_ && !have_previous_) return;
  // The rule set's own entry if it has one, else the oldest.
  auto slot = std::find_if(remembered_.begin(), remembered_.end(),
                           [&](const Remembered& r) { return r.used && r.rules == rules_; });
  if (slot == remembered_.end()) {
    slot = remembered_.begin() + static_cast<std::ptrdiff_t>(next_remembered_);
    next_remembered_ = (next_remembered_ + 1) % kRemembered;
  }
  *slot = {rules_, chosen_, round_, have_best_ ? best_ : previous_best_, true};
}

PathChooser::Stretch PathChooser::Next() {
  if (probation_size_ != 0) {
    return {probation_size_, static_cast<std::uint32_t>(probation_stretch_)};
  }
  if (Choosing()) {
    std::uint64_t steps = stretch_;
    if (warming_) steps = std::min(steps, WarmSteps() - phase_.steps);
    return {order_[trial_], static_cast<std::uint32_t>(steps)};
  }
  const std::uint64_t steps = std::max(chosen_left_, chosen_stretch_);
  return {chosen_, static_cast<std::uint32_t>(std::min(steps, kLongestRound - chosen_made_))};
}

void PathChooser::Choose(std::uint64_t share_ns) {
  chosen_left_ = kShortestRound;
  chosen_ns_left_ = share_ns;
  chosen_made_ = 0;
  chosen_stretch_ = kShortestRound;
  have_chosen_cost_ = false;
}

void PathChooser::SetTapePeriod(int period) {
  wants_period_ = false;
  const int k = BlockSizeForPeriod(period);
  // Asked within the first trial (later questions come after it, or at a round's start).
  const bool early = round_ == 0 && trial_ == 0;
  // Within the first trial only a period that the size on trial cuts apart acts at once; any
  // other answer waits for the end of the trial, when more of the tape is written.
  if (early && (k == 0 || order_[trial_] % period == 0)) return;
  if (k == 0) return;
  // Of the sizes not tried yet, the multiples of the period stay, the one for it first and no
  // blocks last; so does the size chosen so far, when the round tries it again.
  const auto open = order_.begin() + static_cast<std::ptrdiff_t>(trial_);
  auto end = std::remove_if(open, order_.begin() + static_cast<std::ptrdiff_t>(order_size_),
                            [&](int size) { return size % period != 0 && size != chosen_; });
  const auto none = std::find(open, end, 0);
  if (none != end) std::rotate(none, none + 1, end);
  const auto at = std::find(open, end, k);
  if (at != end) std::rotate(open, at, at + 1);
  order_size_ = static_cast<std::size_t>(end - order_.begin());
  if (early) {
    // The first trial's size is dropped untried, and the round tries its usual number.
    StartCandidate();
  } else if (round_ == 0) {
    extra_first_ = true;
  }
  SkipDropped();
  if (!Choosing()) Choose(0);
}

std::size_t PathChooser::RoundSize() const {
  if (round_ != 0) return order_size_;
  return std::min(kFirstRoundSize + (extra_first_ ? 1 : 0), order_size_);
}

// The first round is short, as many runs are; later ones are more patient, as machines whose
// memo pays only once it is full show it only then: warm-ups of 2^10 steps and trials of at
// least 2^12 in the first round, four times as many in each next one, up to 256 times.
std::uint64_t PathChooser::WarmSteps() const {
  return std::uint64_t{1} << (10 + std::min<std::uint64_t>(2 * round_, 8));
}
std::uint64_t PathChooser::TrialSteps() const {
  return std::uint64_t{1} << (12 + std::min<std::uint64_t>(2 * round_, 8));
}

void PathChooser::Account(std::uint32_t steps, std::uint64_t ns, MemoFilling filling) {
  elapsed_ns_ += ns;
  if (probation_size_ != 0) {
    AccountProbation(steps, ns, filling);
    return;
  }
  if (!Choosing()) {
    chosen_left_ -= std::min<std::uint64_t>(chosen_left_, steps);
    chosen_ns_left_ -= std::min(chosen_ns_left_, ns);
    chosen_made_ += steps;
    chosen_stretch_ = std::min(2 * chosen_stretch_, kLongestChosenStretch);
    // Its cheapest long stretch of this share is what it costs now, its windows whole: a trial's
    // short stretches would cut the long windows of a counter short, and show a size that is as
    // slow as plain steps; and one new long window simulated spoils a stretch of it.
    if (steps >= kShortestRound) {
      const Cost cost{std::max<std::uint64_t>(ns, 1), steps};
      if (!have_chosen_cost_ || cost.Below(chosen_cost_)) chosen_cost_ = cost;
      have_chosen_cost_ = true;
    }
    if ((chosen_left_ == 0 && chosen_ns_left_ == 0) || chosen_made_ >= kLongestRound) {
      if (StartProbation()) return;
      ++round_;
      StartRound();
    }
    return;
  }
  ns = std::max<std::uint64_t>(ns, 1);
  round_ns_ += ns;
  if (round_ != 0 && filling.windows != 0 && 2 * filling.steps >= steps &&
      filling.steps >= kLongWindow * filling.windows) {
    long_windows_ |= 1U << order_[trial_];
  }
  phase_.ns += ns;
  phase_.steps += steps;
  // Stretches grow until the clock's own cost is small beside them.
  if (ns < kStretchNs && stretch_ < kLongestStretch) stretch_ *= 2;
  // A size far behind the best so far is dropped early: in its warm-up only when it is
  // hopeless, as filling the memo costs; once measured, at four times the best.
  const std::uint64_t judged_after = warming_ ? std::min(WarmSteps(), kWarmJudged) : kFirstStretch;
  if (have_best_ && phase_.steps >= judged_after &&
      phase_.FarAbove(best_, warming_ ? kHopeless : kFarBehind)) {
    last_cost_[static_cast<std::size_t>(order_[trial_])] = phase_;
    NextCandidate();
    return;
  }
  if (warming_) {
    if (phase_.steps >= WarmSteps()) {
      warming_ = false;
      phase_ = Cost{};
    }
    return;
  }
  if (phase_.steps < TrialSteps() || phase_.ns < kTrialNs) {
    // A young tape often shows its period after the first trial's few thousand steps already:
    // one that 8 cuts apart makes 8 slow, and its trial not worth finishing.
    if (round_ == 0 && trial_ == 0 && !early_asked_ && phase_.steps >= TrialSteps()) {
      early_asked_ = true;
      wants_period_ = true;
    }
    return;
  }
  // Judged by its last stretch, the longest, run with the fullest memo: a size whose memo is
  // still filling shows there what it will cost.
  const Cost judged{ns, steps};
  last_cost_[static_cast<std::size_t>(order_[trial_])] = judged;
  if (!have_best_ || judged.Below(best_)) {
    best_ = judged;
    have_best_ = true;
    chosen_ = order_[trial_];
  }
  NextCandidate();
}

// Between two rounds, a size that mostly simulated long windows in its trials: one never given a
// probation first (the one nearest 12), else the one whose last probation is longest past.
bool PathChooser::StartProbation() {
  // Once a probation has won, only the sizes never given one are worth it.
  const bool won = won_probation_ != 0 && chosen_ == won_probation_;
  const std::uint64_t allowed = elapsed_ns_ / kProbationShare;
  if (allowed <= probation_spent_) return false;
  const auto rank = [&](int k) {
    const auto i = static_cast<std::size_t>(k);
    return probation_state_[i] == Probation::kNone
               ? std::pair<int, std::uint64_t>{0, static_cast<std::uint64_t>(std::abs(k - 12))}
               : std::pair<int, std::uint64_t>{1, probation_at_[i]};
  };
  int size = 0;
  for (int k = kMinBlockSize; k <= kMaxBlockSize; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if ((long_windows_ & (1U << k)) == 0 || k == chosen_) continue;
    const Probation state = probation_state_[i];
    if (state == Probation::kSettled ||
        (state == Probation::kUnsettled && (won || elapsed_ns_ < 4 * probation_at_[i]))) {
      continue;
    }
    if (size == 0 || rank(k) < rank(size)) size = k;
  }
  if (size == 0) return false;
  probation_size_ = size;
  probation_at_[static_cast<std::size_t>(size)] = elapsed_ns_;
  probation_left_ = allowed - probation_spent_;
  probation_stretch_ = kShortestRound;
  return true;
}

void PathChooser::AccountProbation(std::uint32_t steps, std::uint64_t ns, MemoFilling filling) {
  probation_spent_ += ns;
  probation_left_ -= std::min(probation_left_, ns);
  const auto i = static_cast<std::size_t>(probation_size_);
  const bool settled = steps >= kShortestRound && kSettled * filling.steps < steps;
  if (settled) {
    // Its memo holds its windows now: this stretch is what it costs, set against the chosen
    // size's cheapest long stretch.
    probation_state_[i] = Probation::kSettled;
    const Cost cost{std::max<std::uint64_t>(ns, 1), steps};
    last_cost_[i] = cost;
    if (!have_chosen_cost_ || cost.Below(chosen_cost_)) {
      chosen_ = probation_size_;
      won_probation_ = probation_size_;
      chosen_cost_ = cost;
      have_chosen_cost_ = true;
    }
  } else if (probation_left_ == 0) {
    probation_state_[i] = Probation::kUnsettled;
  }
  if (settled || probation_left_ == 0) {
    probation_size_ = 0;
    ++round_;
    StartRound();
    return;
  }
  probation_stretch_ = std::min(2 * probation_stretch_, kLongestChosenStretch);
}

void PathChooser::NextCandidate() {
  ++trials_;
  ++trial_;
  SkipDropped();
  StartCandidate();
  // After the first trial the tape is written enough to show its period, unless it showed
  // already and the round tries only its multiples.
  if (round_ == 0 && trial_ == 1 && order_size_ == kCandidates.size()) wants_period_ = true;
  if (Choosing()) return;
  // The round is over: the chosen size's share of time.
  Choose((kRoundShare << std::min<std::uint64_t>(round_, 4)) * round_ns_);
}

void PathChooser::StartCandidate() {
  warming_ = true;
  phase_ = Cost{};
  stretch_ = kFirstStretch;
}

void PathChooser::StartRound() {
  // The previous round's best stays the yardstick for skipping sizes far behind it.
  previous_best_ = best_;
  have_previous_ = have_best_;
  have_best_ = false;
  round_ns_ = 0;
  trial_ = 0;
  extra_first_ = false;
  early_asked_ = false;
  order_ = kCandidates;
  order_size_ = kCandidates.size();
  wants_period_ = round_ != 0;
  // The size chosen so far is not tried again: what its cheapest long stretch of the share cost
  // is the best to beat.
  if (round_ != 0 && have_chosen_cost_) {
    best_ = chosen_cost_;
    have_best_ = true;
    last_cost_[static_cast<std::size_t>(chosen_)] = chosen_cost_;
    const auto at = std::find(order_.begin(), order_.end(), chosen_);
    std::rotate(at, at + 1, order_.end());
    --order_size_;
  }
  SkipDropped();
  StartCandidate();
  if (!Choosing()) Choose(0);  // nothing to try: the chosen size goes on
}

// Rounds but every fourth try again only the sizes close to the best in their last trial (and
// those not tried yet), so that they are cheap and can follow the machine's phases.
void PathChooser::SkipDropped() {
  if (round_ % 4 == 0 || !have_previous_) return;
  while (Choosing() &&
         last_cost_[static_cast<std::size_t>(order_[trial_])].FarAbove(previous_best_, kClose)) {
    ++trial_;
  }
}

}  // namespace turing::engine
