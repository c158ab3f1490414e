// The path chooser: which block size (or none) the engine runs next, by the measured cost of
// each on the machine's real steps. It runs one size, the chosen one, and now and then gives
// another size a trial, paid for from a fixed share of the time run on the rules so far; a size
// is judged by a stretch in which its memo already held its windows, as that is what it costs
// over the rest of the run. Its inputs are explicit (the rules, the steps each stretch made, the
// time it took and what filling the memo took of it, the tape's period when asked), so that
// tests can drive it with scripted costs and replay a trace of its decisions; the engine does
// the timing.
#pragma once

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

// What the opening stretch showed of the windows at the opening size, by what filling its memo
// took and how far its last window ran on.
enum class OpeningWindows : std::uint8_t {
  kShort,       // under 80 steps each, as a bouncer's or a sparse tape's
  kLong,        // 80 steps or more each, none outlasting the opening: a counter's low end
  kAllNew,      // long, and every step of the opening was in one of them: none came back
  kOutlasting,  // longer than the opening itself, yet ended within its limit
  kUnfinished,  // one ran on to the opening's limit and was cut there
};

// What the chooser decided after a stretch.
enum class ChooserDecision : std::uint8_t {
  kOpened,     // the opening stretch is over; the chosen size runs
  kRan,        // the chosen size ran, and runs on
  kTrialOn,    // the challenger's trial goes on
  kSwitched,   // the challenger's memo held its windows and it ran cheaper: it is chosen
  kLost,       // the challenger's memo held its windows, and it was not cheaper
  kDropped,    // the challenger was far behind while hardly filling its memo
  kUnsettled,  // no verdict: its time ran out first, or its memo was still filling at its length
  kPeriod,     // the tape's period was answered (no stretch)
};

// One decision, with what it was made on: a stretch at block_size (kNoBlocks for none), the
// steps asked for and made, the nanoseconds they took and what filling the memo took of them,
// and the size chosen after it; for kPeriod only the period.
struct ChooserEvent {
  ChooserDecision decision = ChooserDecision::kRan;
  int block_size = kNoBlocks;
  std::uint32_t asked = 0;
  std::uint32_t steps = 0;
  std::uint64_t ns = 0;
  MemoFilling filling;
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
  // steps in all (a window cut short is not remembered).
  struct Stretch {
    int block_size = kNoBlocks;
    std::uint32_t steps = 0;
    std::uint32_t most = 0;
  };

  // Every candidate but none, in the order untried ones get their trial: after the opening 8,
  // the large sizes that counters need, then the middle and small ones, 8 itself last (where
  // the tape's period or a counter's opening put another size first). No blocks comes
  // before them all unless the chosen size plainly pays: its trial is one short stretch, and it
  // wins where no size pays.
  static constexpr std::array<int, kMaxBlockSize - kMinBlockSize + 1> kTrialOrder{
      12, 16, 10, 14, 9, 11, 13, 15, 6, 4, 7, 5, 3, 2, 8};

  // Call before Next: rules other than the last ones start the choice again, or resume the
  // choice remembered for them.
  void Use(const CompiledRules& rules);
  Stretch Next();
  // The steps the stretch Next asked for made, the nanoseconds they took, and what filling the
  // memo took of them.
  void Account(std::uint32_t steps, std::uint64_t ns, MemoFilling filling = {});

  // The chooser wants the tape's period near the head (0: none up to 16) before its next
  // stretch: after the opening stretch, and before a trial once the time on the rules has
  // doubled since it last asked. On a tape of period 2 or more only the multiples of the period
  // (and no blocks) are candidates, as the other sizes cut the repeating pattern apart; the
  // chosen size, if it is none of them, gives way to the smallest multiple from 8 up. A tape
  // without a
  // period whose opening showed long windows (a counter's) runs the size for them from then on:
  // 13, 12 where they took every step of the opening, 10 where one outlasted it, 7 where one
  // did not end within its limit.
  bool WantsTapePeriod() const { return known_ && now_.wants_period; }
  void SetTapePeriod(int period);

  void SetTrace(ChooserTrace* trace) { trace_ = trace; }

  // Forgets everything, remembered choices included, as a fresh chooser; keeps the trace.
  void Reset();

  std::uint64_t Trials() const { return trials_; }
  // The size the chooser runs on the current rules; kNoBlocks before it has any.
  int Chosen() const { return known_ ? now_.chosen : kNoBlocks; }
  ChooserPhase Phase() const { return now_.phase; }

 private:
  struct Cost {
    std::uint64_t ns = 0;
    std::uint64_t steps = 0;
    bool Below(const Cost& o) const { return ns * o.steps < o.ns * steps; }
    // At least `ps` picoseconds a step.
    bool AtLeastPs(std::uint64_t ps) const { return 1000 * ns >= ps * steps; }
    // Below `eighths` eighths of o's cost per step.
    bool Under(const Cost& o, std::uint64_t eighths) const {
      return 8 * ns * o.steps < eighths * o.ns * steps;
    }
  };

  // What the chooser knows of one size on the current rules.
  struct SizeRecord {
    std::uint64_t next_at = 0;  // the time on the rules before which it gets no new trial
    std::uint32_t trials = 0;
    // Its last trial ended without a verdict (out of time, or its memo still filling): the next
    // one goes on from its last stretch's length, once twice that trial's time is there to
    // spend, before any other size's.
    bool resumes = false;
    bool long_windows = false;  // its last trial simulated long windows
    std::uint64_t last_trial_ns = 0;
    std::uint64_t last_stretch = 0;
  };

  static constexpr std::size_t kSlots = kMaxBlockSize + 1;  // [0]: none, [k]: blocks of k
  // Stretch lengths by their power of two: class j is 2^(12 + j) steps up to twice that.
  static constexpr std::size_t kLengthClasses = 13;
  static int LengthClass(std::uint64_t steps);
  static std::size_t Slot(int size) {
    return size == kNoBlocks ? 0 : static_cast<std::size_t>(size);
  }

  // Everything the chooser knows of one rule set; a new rule set starts from a fresh one.
  struct RuleSetChoice {
    CompiledRules rules{};
    ChooserPhase phase = ChooserPhase::kOpening;
    int chosen = 8;
    int period = 0;  // the tape's period as last answered
    OpeningWindows opening = OpeningWindows::kShort;
    // The chosen size is the one a counter's opening chose, not yet given way.
    bool from_opening = false;
    // The tape's period is wanted before the next stretch: kept with the rule set, so that rules
    // changed away and back still ask it.
    bool wants_period = false;
    std::uint64_t elapsed_ns = 0;    // all stretches'
    std::uint64_t trial_ns = 0;      // all trials'
    std::uint64_t asked_at_ns = 0;   // elapsed_ns when the period was last asked
    std::uint64_t run_stretch = 0;   // the chosen size's next stretch
    std::array<Cost, 2> recent{};    // the chosen size's last two long stretches
    std::uint32_t recent_count = 0;  // how many of them hold one (0 to 2)
    // The chosen size's last stretch of each length, 2^12 to 2^24 steps: a challenger is set
    // against the chosen size at its own length, as a bouncer's cost per step falls with the
    // stretch's length (a short one holds only part of a sweep).
    std::array<Cost, kLengthClasses> by_length{};
    // With each, the time on the rules when it ran: a length's cost from long ago may be of
    // another phase of the machine, and a trial then runs to a length with a recent one.
    std::array<std::uint64_t, kLengthClasses> ran_at{};
    int longest_class = -1;      // the longest length by_length holds, -1 for none
    int challenger = kNoBlocks;  // in a trial
    std::uint64_t challenger_stretch = 0;
    std::uint64_t trial_left_ns = 0;   // what this trial may still take
    std::uint64_t trial_spent_ns = 0;  // what this trial took so far
    bool trial_long = false;           // this trial has simulated long windows
    std::uint32_t trial_wins = 0;      // its stretches at the judged length that beat the chosen
    std::array<SizeRecord, kSlots> sizes{};
  };

  bool Candidate(int size) const;
  Cost ChosenCost() const;
  Cost ChosenAt(int length_class) const;
  // The length class a trial of short windows is judged at.
  int JudgedClass() const;
  void Run(std::uint32_t steps, std::uint64_t ns, ChooserEvent& event);
  void Judge(std::uint32_t steps, std::uint64_t ns, MemoFilling filling, ChooserEvent& event);
  // The chosen size costs enough a step that a better one is likely: trials come sooner.
  bool Dear() const;
  // Trials take at most the time on the rules divided by this.
  std::uint64_t TrialShare() const;
  bool StartTrial();
  void EndTrial(ChooserDecision decision, std::uint64_t wait_factor, ChooserEvent& event,
                bool resumes = false);
  void Choose(int size);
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
// itself from 9 to 16), or 0 for a period of 1 or 0, or above 16.
int BlockSizeForPeriod(int period);

// The smallest period (1 to 16) of the written cells on either side of the head, up to 256 each
// way (the blank cells beyond the outermost written ones left out, and at least 24 cells and
// three periods needed); 0 if neither side has one. The tape is `length` cells; head is 0-based.
int TapePeriodNear(const char* tape, std::int64_t length, std::int64_t head);

}  // namespace turing::engine
