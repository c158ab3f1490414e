// The chooser's policy: the opening, the chosen size's stretches, the trials and their
// judgement; and the tape-period probe.
#include "core/engine/path_chooser.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <numeric>

namespace turing::engine {
namespace {

constexpr std::uint64_t kPsPerNs = 1000;
constexpr std::uint64_t kEighths = 8;
// The longest stretch: four times it (a challenger's bound) fits the 32-bit step count.
constexpr std::uint64_t kLongest = std::uint64_t{1} << 29;

// Every value the policy is tuned by, with the reason for it; the design note gives each one's
// effect by kind of machine.
struct Tuning {
  // The opening size and stretch: 8 is the fastest size on most bouncers and sparse tapes and
  // fits tapes of period 2 and 4; 4,096 steps write enough of the tape near the head for the
  // period probe to read.
  int opening_size = 8;
  std::uint64_t opening_steps = 1U << 12;
  // An opening's or a challenger's window may run on to four times the stretch's steps: a
  // window cut short is not remembered, but one too long to pay must not cost a trial much.
  std::uint64_t overrun = 4;
  // The chosen size's stretches start at 2^12 steps and double up to the judged length, and on
  // while one takes under half the time on the rules (up to 2^29, where four times a stretch
  // fits the step count): each stretch's end and the next one's start cost a microsecond or
  // three on a bouncer's wide tape, and so stretches stay few (on bouncers at 2*10^7 steps, an
  // eighth instead of a half costs 2 %), while a trial comes at most half the time late.
  std::uint64_t first_stretch = 1U << 12;
  std::uint64_t stretch_part = 2;
  // Stretches, the chosen size's and a challenger's, double from one to the next: a length worth
  // judging is reached in a few, and each reading of the clock costs little beside them.
  std::uint64_t stretch_growth = 2;
  // A stretch ran most of its length, and measures the size at it, where it made at least half
  // of it (a batch's part's end cuts stretches); a challenger's stretch that simulated under
  // half its steps was not there to fill its memo.
  std::uint64_t most_of = 2;
  // Trials begin once the chosen size has run a stretch of 2^16 steps and one before it of half
  // that or more (the cheaper of the two is its cost, so that one stall cannot make it look
  // dear), or the one only where its cost is flat (below), and their pairs are at least that
  // long: a bouncer's shorter stretches hold only part of a sweep.
  std::uint64_t judged_steps = 1U << 16;
  // Trials take a share of the time on the rules that grows with the chosen size's cost per
  // step: 1/32 where it costs 3.75 ps or less (a good size on a bouncer or a sparse tape past
  // 10^8 steps, where trials seldom find better and each costs its memo's filling), up to 1/2
  // from 60 ps (a counter at blocks of 8, 4 to 15 times slower than at its best size, or a size
  // that cuts a tape's period apart).
  std::uint64_t least_share = 32;
  std::uint64_t most_share = 2;
  std::uint64_t share_ps = 120;
  // On a tape without a period, where the share is 1/8 or more (the chosen size costs 15 ps a
  // step or more, twice what a good size costs a bouncer or a sparse tape at 2*10^7 steps), the
  // largest size gets the first trial: a counter at 8 whose carries larger blocks take in fewer
  // windows runs 4 to 15 times faster at 16. Where it is at its most, no blocks next: a tape no
  // size pays on costs every size 120 to 300 ps a step, and runs 1.5 to 3 times faster without
  // blocks.
  std::uint64_t dear_share = 8;
  // A trial's pairs run at the longest length up to the chosen size's stretch for which the share
  // holds four stretches of it (the two pairs' challenger stretches and those before them)
  // beside what the opening took: longer pairs hold up the trials of the sizes after it.
  std::uint64_t trial_stretches = 4;
  // A stretch that simulated at most 1/16 of its steps ran with its memo holding its windows.
  std::uint64_t settled = 16;
  // A chosen size whose settled stretch of the judged length costs within a quarter of what the
  // last-but-one stretch that ran most of its length cost a step (most often one a quarter as
  // long) has its trials after that one stretch: a counter at blocks of 8 costs the same 55 to
  // 190 ps, within a tenth, on stretches of 2^12 to 2^18 steps, 4 to 15 times what 16 costs it,
  // while a bouncer's or a sparse tape's steps grow half as dear over two such stretches, and 8
  // is most often its best size. A stall that adds more than a quarter leaves the two-stretch
  // rule in force; one that adds less can make a challenger win at once only where it is truly
  // 1.6 times cheaper.
  std::uint64_t flat_within_eighths = 2;
  // A chosen size's stretch ends once it has taken twice the time its cost so far would give
  // it: on counter 22.1 blocks of 16 grow 170 times dearer at about 1.1*10^9 steps, and a stretch
  // of 5*10^8 steps planned at 150 µs took 10 ms, while 14 took 2.2 ms for the whole run. A
  // counter's cost varies by a tenth from one stretch to the next, and a bouncer's falls, so
  // neither is cut; one cut by a stall counts as one dear stretch, and the cheaper of two is the
  // cost trials are set against.
  std::uint64_t overdue = 2;
  // A due time is at least 64 µs: a stretch's start and end cost 3 to 20 µs on a counter's wide
  // tape (writing out the runs its chain steps left), and a shorter stretch costs little however
  // far over it runs.
  std::uint64_t least_due_ns = 64'000;
  // Two pairs decide, either way: one stall of the clock, in either stretch, decides nothing.
  std::uint32_t verdict_pairs = 2;
  // A settled challenger stretch under half the chosen size's cost wins the trial at once: a
  // stall of the clock only adds time, so it cannot make a size look faster, and no drift of a
  // machine's cost halves it between two stretches one after the other.
  std::uint64_t far_ahead_eighths = 4;
  // A challenger stretch eight times dearer than the chosen size, while simulating under half
  // its steps (so not for its memo), counts as a lost pair: a size that cuts the tape's pattern
  // apart is a hundred times slower, and its trial ends after two short stretches (one of no
  // blocks, which has no memo to fill).
  std::uint64_t far_behind = 8;
  // A size's next trial comes once the time on the rules has doubled since its last (the
  // machine changes as its tape grows; a trial whose share ran out goes on from where it was),
  // as does the next of the size that gave way; and the tape's period is asked again before a
  // trial once the time has doubled since it last was (a bouncer's tape shows it from the
  // first stretches, and one found later only offers a challenger).
  std::uint64_t retry_growth = 2;
  // The opening's windows are long where they averaged 80 steps or more, outlasting where one
  // was longer than the opening's 4,096 steps, unfinished where one ran on to the opening's
  // limit. On a tape without a period such an opening (a counter's) chooses a size at once:
  // its sizes part only after about 2^18 steps, and a run of 2*10^7 steps at a good size takes
  // 30 to 120 µs, too little for trials from 8 to pay. After long windows 12 (such counters run
  // best at 12 to 14; 13 instead costs them 5 % at 2*10^7 steps), after an outlasting one 10,
  // after an unfinished one 7 (larger blocks make those windows outlast their bound).
  std::uint64_t long_opening_window = 80;
  int long_opening_size = 12;
  int outlasting_opening_size = 10;
  int unfinished_opening_size = 7;
};
constexpr Tuning kTuning{};

// A window of the opening ran on to the opening's limit without ending.
bool Unfinished(std::uint64_t steps) { return steps >= kTuning.overrun * kTuning.opening_steps; }

// The size a counter's opening chooses, by what filling its memo took and how far its last
// window ran on; 0 for short windows (a bouncer's or a sparse tape's).
int SizeAfterOpening(std::uint64_t steps, const MemoFilling& filling) {
  if (Unfinished(steps)) return kTuning.unfinished_opening_size;
  if (filling.steps > kTuning.opening_steps * filling.windows) {
    return kTuning.outlasting_opening_size;
  }
  if (filling.windows != 0 && filling.steps >= kTuning.long_opening_window * filling.windows) {
    return kTuning.long_opening_size;
  }
  return 0;
}

// The period probe: the tape cells on each side of the head it reads; a side needs at least 24
// written cells and three periods; a period holds where at most one cell pair in twenty
// differs, so that the cells the machine is rewriting near the head do not hide it.
constexpr std::int64_t kProbeCells = 256;
constexpr std::int64_t kProbeLeast = 24;
constexpr std::int64_t kProbePeriods = 3;
constexpr std::int64_t kProbePairsPerMiss = 20;

}  // namespace

PathChooser::Cost PathChooser::Measured(std::uint64_t ns, std::uint32_t steps,
                                        const MemoFilling& filling) {
  // At least a nanosecond, so that a cost compares as a cost; settled where the memo simulated
  // at most 1/16 of the steps.
  return {std::max<std::uint64_t>(ns, 1), steps, kTuning.settled * filling.steps <= steps};
}

bool PathChooser::Cost::Under(const Cost& o, std::uint64_t eighths) const {
  // In doubles: a stretch's nanoseconds times another's steps can pass 2^64.
  return static_cast<double>(kEighths) * static_cast<double>(ns) * static_cast<double>(o.steps) <
         static_cast<double>(eighths) * static_cast<double>(o.ns) * static_cast<double>(steps);
}

int BlockSizeForPeriod(int period) {
  if (period < kMinBlockSize || period > kMaxBlockSize) return 0;
  // The smallest multiple from the opening size up: blocks of 8 to 10 cells are the fastest on
  // most bouncers.
  int k = period;
  while (k < kTuning.opening_size) k += period;
  return k;  // at most 14 for a period under 8, the period itself from 8 up
}

int TapePeriodNear(const char* tape, std::int64_t length, std::int64_t head) {
  // A period holds where at most one cell pair in twenty differs: the cells the machine is
  // rewriting near the head do not hide it.
  const auto period_of = [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t p = 1; p <= kMaxBlockSize; ++p) {
      if (to - from < std::max<std::int64_t>(kProbePeriods * p, kProbeLeast)) return 0;
      const std::int64_t allowed = (to - from - p) / kProbePairsPerMiss;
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
    now_.run_stretch = kTuning.first_stretch;
    // Whether its cost is flat is seen again on stretches of a memo that starts empty.
    now_.before = {};
    now_.flat = false;
    return;
  }
  now_ = RuleSetChoice{};
  now_.rules = rules;
  now_.chosen = kTuning.opening_size;
}

PathChooser::Stretch PathChooser::Next() {
  assert(known_ && "Use comes before Next");
  std::uint64_t steps = now_.run_stretch;
  int size = now_.chosen;
  // The chosen size finishes every window it begins, so that its memo learns them all; an
  // opening or a challenger at most four times its steps, so that a size whose windows are too
  // long to pay costs a bounded time to find out.
  bool bounded = false;
  switch (now_.phase) {
    case ChooserPhase::kOpening:
      steps = kTuning.opening_steps;
      bounded = true;
      break;
    case ChooserPhase::kRunning:
      break;
    case ChooserPhase::kTrial:
      if (now_.trial.chosen_turn) {
        steps = now_.trial.pair_stretch;
      } else {
        steps = now_.trial.stretch;
        size = now_.trial.challenger;
        bounded = true;
      }
      break;
  }
  assert(steps > 0 && steps <= UINT32_MAX / kTuning.overrun && "a stretch's steps fit the count");
  const std::uint64_t most = bounded ? kTuning.overrun * steps : UINT32_MAX;
  Stretch next{size, static_cast<std::uint32_t>(steps), static_cast<std::uint32_t>(most)};
  // The chosen size's own stretches, once it has a cost, end where they run far over it.
  if (now_.phase == ChooserPhase::kRunning && now_.recent_count > 0) {
    const Cost cost = ChosenCost();
    // In doubles: a stretch's steps times another's nanoseconds can pass 2^64.
    const double due = static_cast<double>(kTuning.overdue) * static_cast<double>(steps) *
                       static_cast<double>(cost.ns) / static_cast<double>(cost.steps);
    // At least 1, so that the stretch has a due time.
    next.due_ns = static_cast<std::uint64_t>(std::clamp(due, 1.0, 1e18));
    next.least_due_ns = kTuning.least_due_ns;
  }
  return next;
}

bool PathChooser::Candidate(int size) const {
  // Every size where the tape has no period that BlockSizeForPeriod offers a size for.
  if (size == kNoBlocks || now_.period < kMinBlockSize || now_.period > kMaxBlockSize) return true;
  return size % now_.period == 0;
}

PathChooser::Cost PathChooser::ChosenCost() const {
  assert(now_.recent_count > 0 && "the chosen size has run a long stretch");
  if (now_.recent_count == 1 || now_.recent[0].Below(now_.recent[1])) return now_.recent[0];
  return now_.recent[1];
}

std::uint64_t PathChooser::TrialShare() const {
  if (now_.chosen == kNoBlocks) return kTuning.least_share;  // chosen only after beating sizes
  const Cost c = ChosenCost();
  const double share = static_cast<double>(kTuning.share_ps) * static_cast<double>(c.steps) /
                       (static_cast<double>(kPsPerNs) * static_cast<double>(c.ns));
  return static_cast<std::uint64_t>(std::clamp(share, static_cast<double>(kTuning.most_share),
                                               static_cast<double>(kTuning.least_share)));
}

void PathChooser::Choose(int size, std::uint64_t stretch) {
  now_.chosen = size;
  now_.recent_count = 0;
  now_.before = {};
  now_.flat = false;
  now_.run_stretch = stretch;
}

void PathChooser::Record(const ChooserEvent& event) const {
  if (trace_ != nullptr) trace_->Record(event);
}

void PathChooser::Account(std::uint32_t steps, std::uint64_t ns, MemoFilling filling,
                          bool overdue) {
  const Stretch asked = Next();
  assert((!overdue || asked.due_ns != 0) && "only a stretch with a due time ends overdue");
  ChooserEvent event;
  event.block_size = asked.block_size;
  event.asked = asked.steps;
  event.steps = steps;
  event.ns = ns;
  event.filling = filling;
  event.overdue = overdue;
  now_.elapsed_ns += ns;
  switch (now_.phase) {
    case ChooserPhase::kOpening:
      // Its memo was empty: the stretch says nothing of the size's cost.
      now_.phase = ChooserPhase::kRunning;
      now_.run_stretch = kTuning.first_stretch;
      now_.asked_at_ns = now_.elapsed_ns;
      now_.wants_period = true;
      now_.opening_size = SizeAfterOpening(steps, filling);
      now_.unfinished_opening = Unfinished(steps);
      now_.opening_ns = ns;
      event.decision = ChooserDecision::kOpened;
      break;
    case ChooserPhase::kRunning:
      Run(asked.steps, steps, ns, filling, overdue, event);
      break;
    case ChooserPhase::kTrial:
      if (now_.trial.chosen_turn) {
        Beside(steps, ns, filling, event);
      } else {
        Challenge(steps, ns, filling, event);
      }
      break;
  }
  event.chosen = now_.chosen;
  Record(event);
}

void PathChooser::Run(std::uint32_t asked, std::uint32_t steps, std::uint64_t ns,
                      MemoFilling filling, bool overdue, ChooserEvent& event) {
  event.decision = ChooserDecision::kRan;
  // The chosen size's cost from its stretches of half the judged length or more that ran most
  // of what was asked (the first parts of a paced batch cut them short, and cost more a step), or
  // that ended overdue: those ran long enough to show a cost grown dearer.
  const bool most = overdue || kTuning.most_of * std::uint64_t{steps} >= asked;
  const Cost cost = Measured(ns, steps, filling);
  if (kTuning.stretch_growth * steps >= kTuning.judged_steps && most) {
    now_.recent[1] = now_.recent[0];
    now_.recent[0] = cost;
    now_.recent_count = std::min<std::uint32_t>(now_.recent_count + 1,
                                                static_cast<std::uint32_t>(now_.recent.size()));
    // As dear a step, within a quarter, as the last-but-one stretch that ran most of its length:
    // a size too small for a counter, not a bouncer's or a sparse tape's, whose steps grow
    // cheaper as its sweeps grow.
    const Cost& earlier = now_.before[1];
    now_.flat = earlier.steps != 0 && cost.settled &&
                !cost.Under(earlier, kEighths - kTuning.flat_within_eighths) &&
                cost.Under(earlier, kEighths + kTuning.flat_within_eighths);
  }
  if (most) now_.before = {cost, now_.before[0]};
  if (kTuning.stretch_part * ns < now_.elapsed_ns ||
      kTuning.stretch_growth * now_.run_stretch <= kTuning.judged_steps) {
    now_.run_stretch = std::min(kTuning.stretch_growth * now_.run_stretch, kLongest);
  }
  StartTrial();
}

int PathChooser::PickChallenger() const {
  const auto open = [&](int size) { return size != now_.chosen && Candidate(size); };
  const auto& sizes = now_.sizes;
  // A size a later period of the tape called for.
  if (now_.period_size != 0 && open(now_.period_size)) return now_.period_size;
  // A size whose last trial ran out of its share, once it is due: the others wait for it.
  int pick = 0;
  std::uint64_t due = now_.elapsed_ns + 1;
  for (const int k : kTrialOrder) {
    const SizeRecord& r = sizes[Slot(k)];
    if (open(k) && r.resumes && r.next_at < due) {
      due = r.next_at;
      pick = k;
    }
  }
  if (pick != 0) return pick;
  // Then the size the chosen one replaced, once due: it was the best before, and where the
  // machine's cost has moved on, it is the likeliest best again.
  if (const int k = now_.gave_way; k != 0 && open(k) && sizes[Slot(k)].next_at < due) return k;
  // Then the sizes never tried: on a tape without a period where the chosen size is dear, the
  // largest first, and no blocks next where it is dearer still; then in the trial order, and
  // no blocks last.
  const auto untried = [&](int size) { return open(size) && sizes[Slot(size)].trials == 0; };
  if (BlockSizeForPeriod(now_.period) == 0 && TrialShare() <= kTuning.dear_share) {
    for (int k = kMaxBlockSize; k > now_.chosen; --k) {
      if (open(k)) {
        if (untried(k)) return k;
        break;
      }
    }
    if (untried(kNoBlocks) && TrialShare() == kTuning.most_share) return kNoBlocks;
  }
  // After an opening whose window did not end within its limit, the opening's own size first, just
  // above the size it chose: such a counter's windows outlast that size's bound only while it is
  // young.
  if (now_.unfinished_opening && untried(kTuning.opening_size)) return kTuning.opening_size;
  for (const int k : kTrialOrder) {
    if (untried(k)) return k;
  }
  if (untried(kNoBlocks)) return kNoBlocks;
  // Then the one whose next trial is longest due, once it is due.
  const auto older = [&](int size) {
    const SizeRecord& r = sizes[Slot(size)];
    if (open(size) && r.next_at < due) {
      due = r.next_at;
      pick = size;
    }
  };
  older(kNoBlocks);
  for (const int k : kTrialOrder) older(k);
  return pick;
}

bool PathChooser::StartTrial() {
  // Two stretches of the chosen size to set a trial against, the last of the judged length, so
  // that one stall cannot make it look dear; or that one where its cost is flat.
  const std::uint32_t needed = now_.flat ? 1 : static_cast<std::uint32_t>(now_.recent.size());
  if (now_.recent_count < needed || now_.recent[0].steps < kTuning.judged_steps) return false;
  const int pick = PickChallenger();
  if (pick == 0) return false;
  const std::uint64_t share = now_.elapsed_ns / TrialShare();
  const std::uint64_t left = share - std::min(share, now_.trial_ns);
  // What the share holds beside what the opening took (what a size costs while its memo is
  // empty): so many stretches of this length at the chosen size's cost.
  const Cost chosen = ChosenCost();
  const auto holds = [&](std::uint64_t stretches, std::uint64_t length) {
    return static_cast<double>(stretches) * static_cast<double>(length) *
               static_cast<double>(chosen.ns) <=
           static_cast<double>(left - std::min(left, now_.opening_ns)) *
               static_cast<double>(chosen.steps);
  };
  // The trial begins once the share holds what the opening took (a memo as empty as the
  // challenger's) and its first stretch at the chosen size's cost; its pairs are at least 2^16.
  const SizeRecord& r = now_.sizes[Slot(pick)];
  const std::uint64_t first =
      r.resumes ? std::min(r.resume_stretch, now_.run_stretch) : kTuning.first_stretch;
  if (!holds(1, first)) return false;
  // The pairs run at the longest length from 2^16 up to the chosen size's own for which the
  // share holds the trial's stretches.
  std::uint64_t pair = kTuning.judged_steps;
  while (kTuning.stretch_growth * pair <= now_.run_stretch &&
         holds(kTuning.trial_stretches, kTuning.stretch_growth * pair)) {
    pair *= kTuning.stretch_growth;
  }
  now_.phase = ChooserPhase::kTrial;
  now_.trial = Trial{};
  now_.trial.challenger = pick;
  now_.trial.pair_stretch = pair;
  now_.trial.stretch = std::min(first, pair);
  now_.trial.left_ns = left;
  // The tape may show a period by now, or another one; asked once the time has doubled.
  if (now_.elapsed_ns >= kTuning.retry_growth * now_.asked_at_ns) {
    now_.asked_at_ns = now_.elapsed_ns;
    now_.wants_period = true;
  }
  return true;
}

void PathChooser::Challenge(std::uint32_t steps, std::uint64_t ns, MemoFilling filling,
                            ChooserEvent& event) {
  Trial& t = now_.trial;
  assert(t.challenger != now_.chosen && "a trial is of another size than the chosen one");
  now_.trial_ns += ns;
  t.spent_ns += ns;
  t.left_ns -= std::min(t.left_ns, ns);
  event.decision = ChooserDecision::kTrialOn;
  const bool none = t.challenger == kNoBlocks;
  // Judged at half the judged length or more, as the chosen size's costs are (a size whose
  // windows outlast their bound of 2^16 - 1 steps makes stretches of just that); no blocks has no
  // memo to fill: any stretch of it shows what it costs.
  const bool judged = none || kTuning.stretch_growth * steps >= kTuning.judged_steps;
  Cost cost = Measured(ns, steps, filling);
  if (none) cost.settled = true;  // no memo to fill
  const bool settled = cost.settled;
  // Against the chosen size's cost (the cheaper of two stretches, so that a stall in one cannot
  // make it look dear), where its memo held its windows too (one that simulated a long window
  // again, cut at a batch's part's end, is no measure of it).
  const Cost chosen = ChosenCost();
  if (judged && settled && chosen.settled && cost.Under(chosen, kTuning.far_ahead_eighths)) {
    Switch(cost, std::max<std::uint64_t>(t.stretch, kTuning.judged_steps), event);
    return;
  }
  // Far behind, and not for filling its memo.
  const bool filling_little = none || kTuning.most_of * filling.steps < steps;
  if (judged && filling_little && !cost.Under(chosen, kEighths * kTuning.far_behind)) {
    // Without blocks a second stretch learns nothing the first did not: one decides.
    if (++t.losses >= kTuning.verdict_pairs || none) EndTrial(ChooserDecision::kLost, event);
    return;
  }
  // At the pairs' length with its memo holding its windows, or a second time there (a memo that
  // does not settle at this length is what the size costs): the chosen size runs beside it.
  if (steps >= t.pair_stretch && (settled || t.stretch_at_pair)) {
    t.challenger_cost = cost;
    t.chosen_turn = true;
    return;
  }
  if (steps >= t.pair_stretch) t.stretch_at_pair = true;
  // The next stretch: twice as long, or as long as this one ran where a window ran on past its
  // end (so that windows are not cut at its limit again), up to the pairs' length; if the share
  // still pays for it, at this one's cost a step where its memo held its windows, else at this
  // one's whole time (the windows it filled, which the next fills no more of). A trial out of
  // its share goes on later from there.
  t.stretch =
      std::min(std::max<std::uint64_t>(kTuning.stretch_growth * t.stretch, steps), t.pair_stretch);
  const double next_ns = settled ? static_cast<double>(cost.ns) * static_cast<double>(t.stretch) /
                                       static_cast<double>(std::max<std::uint32_t>(steps, 1))
                                 : static_cast<double>(cost.ns);
  if (static_cast<double>(t.left_ns) < next_ns) EndTrial(ChooserDecision::kUnsettled, event);
}

void PathChooser::Beside(std::uint32_t steps, std::uint64_t ns, MemoFilling filling,
                         ChooserEvent& event) {
  Trial& t = now_.trial;
  t.chosen_turn = false;
  event.decision = ChooserDecision::kBeside;
  // Not one of the chosen size's costs that trials are set against: those are taken at its own
  // stretches' length, at which a shorter one costs more a step where the machine's sweeps
  // outgrow it.
  const Cost cost = Measured(ns, steps, filling);
  // A pair counts only where both stretches ran most of their length (a batch's end cuts them),
  // and where both memos held their windows or neither did: one that fills while the other does
  // not meets windows the other learnt before or will meet later.
  const std::uint64_t least = t.pair_stretch / kTuning.most_of;
  const bool like = t.challenger_cost.settled == cost.settled;
  if (steps >= least && t.challenger_cost.steps >= least && like) {
    if (t.challenger_cost.Below(cost)) {
      ++t.wins;
    } else {
      ++t.losses;
    }
  }
  if (t.wins >= kTuning.verdict_pairs) {
    Switch(t.challenger_cost, t.pair_stretch, event);
    return;
  }
  if (t.losses >= kTuning.verdict_pairs) {
    EndTrial(ChooserDecision::kLost, event);
    return;
  }
  // Another pair, if the share pays for the challenger's stretch at its last cost.
  if (t.left_ns < t.challenger_cost.ns) EndTrial(ChooserDecision::kUnsettled, event);
}

void PathChooser::Switch(const Cost& winner_cost, std::uint64_t stretch, ChooserEvent& event) {
  // The size given way gets a trial again like any other; the winner runs on at the length it
  // was judged at, its memo holding its windows.
  now_.sizes[Slot(now_.chosen)].next_at = now_.elapsed_ns * kTuning.retry_growth;
  const int winner = now_.trial.challenger;
  now_.gave_way = now_.chosen;
  EndTrial(ChooserDecision::kSwitched, event);
  Choose(winner, stretch);
  now_.recent[0] = winner_cost;
  now_.recent_count = 1;
}

void PathChooser::EndTrial(ChooserDecision decision, ChooserEvent& event) {
  Trial& t = now_.trial;
  SizeRecord& r = now_.sizes[Slot(t.challenger)];
  const bool verdict = decision != ChooserDecision::kUnsettled;
  r.next_at = now_.elapsed_ns * kTuning.retry_growth;
  r.resumes = !verdict;
  r.resume_stretch = t.stretch;
  ++r.trials;
  ++trials_;
  if (t.challenger == now_.period_size) now_.period_size = 0;
  now_.phase = ChooserPhase::kRunning;
  event.decision = decision;
  // After a verdict the next trial follows at once if the share allows: each stretch of a dear
  // chosen size in between costs its dearness. Not after one that ran out of its share.
  if (verdict && decision != ChooserDecision::kSwitched) StartTrial();
}

void PathChooser::SetTapePeriod(int period) {
  now_.wants_period = false;
  now_.period = period;
  const int multiple = BlockSizeForPeriod(period);
  if (multiple != 0 && now_.chosen != kNoBlocks && now_.chosen % period != 0) {
    if (now_.recent_count == 0 && now_.phase == ChooserPhase::kRunning) {
      // Nothing measured of the chosen size yet (right after the opening): the multiple runs.
      Choose(multiple, kTuning.first_stretch);
    } else {
      // A size measured is not given up on the probe's word: the multiple is tried beside it.
      now_.period_size = multiple;
    }
  }
  // Right after the opening, on a tape without a period, a counter's size.
  if (period == 0 && now_.opening_size != 0 && now_.recent_count == 0 &&
      now_.phase == ChooserPhase::kRunning) {
    Choose(now_.opening_size, kTuning.first_stretch);
    now_.opening_size = 0;
  }
  if (now_.phase == ChooserPhase::kTrial && now_.trial.spent_ns == 0) {
    // The trial had not begun: it is chosen again with what the period says.
    now_.phase = ChooserPhase::kRunning;
    StartTrial();
    now_.wants_period = false;
  }
  ChooserEvent event;
  event.decision = ChooserDecision::kPeriod;
  event.block_size = now_.phase == ChooserPhase::kTrial ? now_.trial.challenger : now_.chosen;
  event.chosen = now_.chosen;
  event.period = period;
  Record(event);
}

}  // namespace turing::engine
