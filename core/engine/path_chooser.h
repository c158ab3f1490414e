// The path chooser: which block size (or none) the engine runs next, by the measured cost of
// each on the machine's real steps. It runs one size, the chosen one, and now and then gives
// another size a trial, paid for from a share of the time run on the rules so far. In a trial
// the challenger, once its memo holds its windows, and the chosen size run stretches of the same
// length one after the other, so that both are measured at the same moment of the machine's
// life, on the same tape; the cheaper of each pair wins it, and two pairs decide, so that one
// stall of the clock decides nothing. A challenger whose own stretch costs under half the cheaper
// of two of the chosen size's wins at once: a stall only ever makes a size look slower. Its inputs
// are explicit (the rules, the steps each stretch made, the time it took and what filling the memo
// took of it, the tape's period when asked), so that tests can drive it with scripted costs and
// replay a trace of its decisions; the engine does the timing.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/block_size.h"
#include "core/engine/block_window.h"
#include "core/engine/compiled_rules.h"

namespace turing::engine {

// What filling the block memo took in a stretch: the steps simulated, and the windows they were
// in.
struct MemoFilling {
  std::uint64_t steps = 0;
  std::uint64_t windows = 0;
};

// The chooser's phase on the current rules.
enum class ChooserPhase : std::uint8_t {
  kOpening,  // the first stretch, at the opening size; then the tape's period is asked
  kRunning,  // the chosen size runs
  kTrial,    // another size, the challenger, runs its trial
};

// What the chooser decided after a stretch.
enum class ChooserDecision : std::uint8_t {
  kOpened,     // the opening stretch is over; the chosen size runs
  kRan,        // the chosen size ran, and runs on
  kTrialOn,    // the challenger ran, and its trial goes on
  kBeside,     // the chosen size ran beside the challenger, at the same length; the trial goes on
  kSwitched,   // the challenger won two pairs of stretches: it is chosen
  kLost,       // the chosen size won two pairs of stretches, or the challenger fell far behind
  kUnsettled,  // the trial's share ran out before a verdict: it goes on later from there
  kPeriod,     // the tape's period was answered (no stretch)
};

// One decision, with what it was made on: a stretch at block_size (kNoBlocks for none), the
// steps asked for and made, the nanoseconds they took, what filling the memo took of them and
// whether it ended overdue, and the size chosen after it; for kPeriod only the period.
struct ChooserEvent {
  ChooserDecision decision = ChooserDecision::kRan;
  int block_size = kNoBlocks;
  std::uint32_t asked = 0;
  std::uint32_t steps = 0;
  std::uint64_t ns = 0;
  MemoFilling filling;
  bool overdue = false;
  int chosen = kNoBlocks;
  int period = 0;
};

// Receives every decision as it is taken: the benchmark's recorder, the replay tests.
class ChooserTrace {
 public:
  virtual ~ChooserTrace() = default;
  virtual void Record(const ChooserEvent& event) = 0;
};

class PathChooser {
 public:
  // What to run next: a size from kMinBlockSize to kMaxBlockSize, or kNoBlocks, for `steps`
  // steps, where a block window begun before their end may run on to its own end up to `most`
  // steps in all (a window cut short is not remembered). Where `due_ns` is not 0, blocks end
  // the stretch early, overdue, once it has taken DueNs of the steps it may make (fewer where a
  // batch's end cuts it): a size whose steps grow many times dearer in the middle of a long
  // stretch would otherwise run the whole of it at that cost.
  struct Stretch {
    int block_size = kNoBlocks;
    std::uint32_t steps = 0;
    std::uint32_t most = 0;
    std::uint64_t due_ns = 0;        // the due time of all `steps`
    std::uint64_t least_due_ns = 0;  // a due time at the least
    // The due time of the first `soft` of the steps.
    std::uint64_t DueNs(std::uint32_t soft) const {
      const double part = static_cast<double>(due_ns) * static_cast<double>(soft) /
                          static_cast<double>(std::max<std::uint32_t>(steps, 1));
      return std::max(least_due_ns, static_cast<std::uint64_t>(part));
    }
  };

  // Every block size, in the order sizes never tried get their trial: after the opening 8, the
  // large sizes that counters need, then the middle ones, then the small ones, 8 itself last
  // (where the tape's period put another size first), then no blocks. Before them, on a tape
  // without a period, a chosen size that costs 15 ps a step or more has the largest size tried
  // first, and no blocks next where it costs 60 ps or more; and after an opening whose window
  // did not end within its limit, the opening's own size, just above the 7 it chose.
  static constexpr std::array<int, kMaxBlockSize - kMinBlockSize + 1> kTrialOrder{
      12, 16, 10, 14, 9, 11, 13, 15, 6, 4, 7, 5, 3, 2, 8};

  // Call before Next: rules other than the last ones start the choice again, or resume the
  // choice remembered for them.
  void Use(const CompiledRules& rules);
  Stretch Next();
  // The steps the stretch Next asked for made, the nanoseconds they took, what filling the memo
  // took of them, and whether it ended overdue.
  void Account(std::uint32_t steps, std::uint64_t ns, MemoFilling filling = {},
               bool overdue = false);

  // The chooser wants the tape's period near the head (0: none up to 16) before its next
  // stretch: after the opening stretch, and before a trial once the time on the rules has
  // doubled since it last asked. After the opening, a period of 2 or more leaves only its
  // multiples (and no blocks) as candidates, as the other sizes cut the repeating pattern apart,
  // and a chosen size that is none of them gives way to the smallest multiple from 8 up. Later,
  // when the chosen size has been measured, a period that cuts it makes that multiple the next
  // challenger instead: the chosen size stays until a trial beside it shows the multiple faster.
  // A tape without a period whose opening showed long windows (a counter's) runs the size for
  // them from then on: 12, 10 where one outlasted the opening, 7 where one did not end within
  // its limit.
  bool WantsTapePeriod() const { return now_.wants_period; }
  void SetTapePeriod(int period);

  void SetTrace(ChooserTrace* trace) { trace_ = trace; }

  // Forgets everything, remembered choices included, as a fresh chooser; keeps the trace.
  void Reset();

  std::uint64_t Trials() const { return trials_; }
  // The size the chooser runs on the current rules (kNoBlocks before any rules).
  int Chosen() const { return known_ ? now_.chosen : kNoBlocks; }
  ChooserPhase Phase() const { return now_.phase; }

 private:
  struct Cost {
    std::uint64_t ns = 0;
    std::uint64_t steps = 0;
    bool settled = true;  // its memo held the stretch's windows
    bool Below(const Cost& o) const { return ns * o.steps < o.ns * steps; }
    // Below `eighths` eighths of o's cost per step.
    bool Under(const Cost& o, std::uint64_t eighths) const;
  };
  // A stretch's cost: the nanoseconds it took for its steps, and whether its memo held its
  // windows, by what filling the memo took of it.
  static Cost Measured(std::uint64_t ns, std::uint32_t steps, const MemoFilling& filling);

  // What the chooser knows of one size on the current rules.
  struct SizeRecord {
    std::uint64_t next_at = 0;  // the time on the rules before which it gets no new trial
    std::uint32_t trials = 0;
    // Its last trial ran out of its share before a verdict: the next goes on from the length
    // its stretches had reached (its memo keeps what it learnt).
    bool resumes = false;
    std::uint64_t resume_stretch = 0;
  };

  static constexpr std::size_t kSlots = kMaxBlockSize + 1;  // [0]: none, [k]: blocks of k
  static std::size_t Slot(int size) {
    return size == kNoBlocks ? 0 : static_cast<std::size_t>(size);
  }

  // One trial: the challenger runs stretches of growing length until its memo holds its
  // windows at the pairs' length; from then on each of its stretches is followed by one of the
  // chosen size of the same length, and each pair is won by the cheaper one.
  struct Trial {
    int challenger = kNoBlocks;
    std::uint64_t stretch = 0;       // the challenger's next stretch
    std::uint64_t pair_stretch = 0;  // the length the pairs run at
    std::uint64_t left_ns = 0;       // what the challenger's stretches may still take
    std::uint64_t spent_ns = 0;      // what they took so far
    bool chosen_turn = false;        // the chosen size runs the second stretch of a pair
    bool stretch_at_pair = false;    // the challenger has run a stretch of the pairs' length
    Cost challenger_cost;            // the challenger's stretch of the pair being run
    std::uint32_t wins = 0;          // pairs the challenger won
    std::uint32_t losses = 0;        // pairs it lost, or its stretches far behind
  };

  // Everything the chooser knows of one rule set; a new rule set starts from a fresh one.
  struct RuleSetChoice {
    CompiledRules rules{};
    ChooserPhase phase = ChooserPhase::kOpening;
    int chosen = 8;
    int period = 0;        // the tape's period as last answered
    int period_size = 0;   // the multiple a later period made the next challenger, or 0
    int gave_way = 0;      // the size the last switch replaced, or 0
    int opening_size = 0;  // the size a counter's opening chose, until the period is known
    bool unfinished_opening = false;  // a window of the opening did not end within its limit
    bool wants_period = false;
    std::uint64_t elapsed_ns = 0;    // all stretches'
    std::uint64_t opening_ns = 0;    // the opening's, at an empty memo
    std::uint64_t trial_ns = 0;      // all challengers' stretches'
    std::uint64_t asked_at_ns = 0;   // elapsed_ns when the period was last asked
    std::uint64_t run_stretch = 0;   // the chosen size's next stretch
    std::array<Cost, 2> recent{};    // the chosen size's last two stretches of judged length
    std::uint32_t recent_count = 0;  // how many of them hold one (0 to 2)
    std::array<Cost, 2> before{};    // its last two stretches that ran most of what was asked
    bool flat = false;  // the last of judged length cost, within a quarter, what before[1] did
    Trial trial;
    std::array<SizeRecord, kSlots> sizes{};
  };

  bool Candidate(int size) const;
  // The chosen size's cost per step: the cheaper of its last two stretches of half the judged
  // length or more, as one new long window simulated, or one stall, spoils one stretch.
  Cost ChosenCost() const;
  // Trials take at most the time on the rules divided by this: more the dearer the chosen size.
  std::uint64_t TrialShare() const;
  void Run(std::uint32_t asked, std::uint32_t steps, std::uint64_t ns, MemoFilling filling,
           bool overdue, ChooserEvent& event);
  void Challenge(std::uint32_t steps, std::uint64_t ns, MemoFilling filling, ChooserEvent& event);
  void Beside(std::uint32_t steps, std::uint64_t ns, MemoFilling filling, ChooserEvent& event);
  int PickChallenger() const;
  bool StartTrial();
  // The challenger wins, at this cost: it is chosen, to run on at `stretch`.
  void Switch(const Cost& winner_cost, std::uint64_t stretch, ChooserEvent& event);
  void EndTrial(ChooserDecision decision, ChooserEvent& event);
  void Choose(int size, std::uint64_t stretch);
  void Record(const ChooserEvent& event) const;

  RuleSetChoice now_;
  bool known_ = false;  // now_ holds rules
  std::uint64_t trials_ = 0;
  ChooserTrace* trace_ = nullptr;

  // The last few rule sets' choices, so that rules changed and changed back resume theirs.
  static constexpr std::size_t kRemembered = 8;
  std::array<RuleSetChoice, kRemembered> remembered_{};
  std::array<bool, kRemembered> remembered_used_{};
  std::size_t next_remembered_ = 0;
};

// Every size from kMinBlockSize to kMaxBlockSize exactly once.
static_assert([] {
  std::array<int, kMaxBlockSize + 1> seen{};
  for (const int k : PathChooser::kTrialOrder) {
    if (k < kMinBlockSize || k > kMaxBlockSize) return false;
    if (seen[static_cast<std::size_t>(k)]++ != 0) return false;
  }
  return true;
}());

// The block size to offer for a tape of this period: its smallest multiple from 8 up (the period
// itself from 8 to 16), or 0 for a period of 1 or 0, or above 16.
int BlockSizeForPeriod(int period);

// The smallest period (1 to 16) of the written cells on either side of the head, up to 256 each
// way (the blank cells beyond the outermost written ones left out, and at least 24 cells and
// three periods needed); 0 if neither side has one. The tape is `length` cells; head is 0-based.
int TapePeriodNear(const char* tape, std::int64_t length, std::int64_t head);

}  // namespace turing::engine
