// The path chooser: which block size (or none) the engine runs next, by the measured cost of
// each on the machine's real steps. Its inputs are explicit (the rules, the steps each stretch
// made and the time it took, the tape's period when asked), so that tests can drive it with
// scripted costs; the engine does the timing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/engine/block_window.h"
#include "core/engine/compiled_rules.h"

namespace turing::engine {

// What filling the block memo took in a stretch: the steps simulated, and the windows they were
// in.
struct MemoFilling {
  std::uint64_t steps = 0;
  std::uint64_t windows = 0;
};

class PathChooser {
 public:
  // What to run next: block_size 0 runs no blocks.
  struct Stretch {
    int block_size = 0;
    std::uint32_t steps = 0;
  };

  // Every candidate (0: no blocks) in the order a round tries them: 8 first, as it also fits
  // tapes of period 2 and 4 and its first steps write the tape that the period probe reads.
  static constexpr std::array<int, kMaxBlockSize - kMinBlockSize + 2> kCandidates{
      8, 0, 16, 4, 12, 6, 10, 14, 2, 9, 3, 5, 7, 11, 13, 15};

  // Call before Next: rules other than the last ones start the choice again, or resume the
  // choice remembered for them.
  void Use(const CompiledRules& rules);
  Stretch Next();
  // The steps the stretch Next asked for made, the nanoseconds they took, and what filling the
  // memo took of them.
  void Account(std::uint32_t steps, std::uint64_t ns, MemoFilling filling = {});

  // The chooser wants the tape's period near the head (0: none up to 16) before its next
  // stretch: once the first trial has made its least steps (a period that 8 cuts apart ends
  // that trial at once; any other answer is asked again after it), then at the start of each
  // round. On a tape of period 2 or more, a round tries only the multiples of it (the one
  // nearest 12 first) and no blocks; the other sizes cut the repeating pattern apart.
  bool WantsTapePeriod() const { return wants_period_; }
  void SetTapePeriod(int period);

  // Forgets everything, remembered choices included, as a fresh chooser.
  void Reset() { *this = PathChooser{}; }

  std::uint64_t Trials() const { return trials_; }
  int Chosen() const { return chosen_; }
  bool Choosing() const { return trial_ < RoundSize(); }

 private:
  struct Cost {
    std::uint64_t ns = 0;
    std::uint64_t steps = 0;
    bool Below(const Cost& o) const { return ns * o.steps < o.ns * steps; }
    // Above `quarters` quarters of o's cost per step.
    bool FarAbove(const Cost& o, std::uint64_t quarters) const {
      return steps != 0 && 4 * ns * o.steps > quarters * o.ns * steps;
    }
  };

  std::size_t RoundSize() const;
  std::uint64_t WarmSteps() const;
  std::uint64_t TrialSteps() const;
  void NextCandidate();
  void StartCandidate();
  void StartRound();
  void SkipDropped();
  void Remember();
  bool StartProbation();
  void AccountProbation(std::uint32_t steps, std::uint64_t ns, MemoFilling filling);
  // The chosen size runs from here for at least kShortestRound steps and share_ns.
  void Choose(std::uint64_t share_ns);

  std::uint64_t round_ = 0;
  std::size_t trial_ = 0;
  std::uint64_t stretch_ = 0;
  std::uint64_t round_ns_ = 0;
  std::uint64_t chosen_left_ = 0;     // steps the chosen size runs at least
  std::uint64_t chosen_ns_left_ = 0;  // and nanoseconds
  std::uint64_t chosen_made_ = 0;
  std::uint64_t chosen_stretch_ = 0;
  Cost chosen_cost_;  // its cheapest stretch of kShortestRound steps or more in the share
  std::uint64_t elapsed_ns_ = 0;  // on these rules
  // Sizes whose trials, from the second round on, mostly simulated long windows (a counter's,
  // that hold its whole low end). Between two rounds one of them may be given a probation: long
  // stretches of its own, as only they show what such a size costs once its memo holds the
  // windows. All probations together take at most 1/8 of the time on the rules; one that ran
  // out of time before the memo held the windows may come again once the time so far is four
  // times what it was, its memo still holding what it learnt.
  enum class Probation : std::uint8_t { kNone, kUnsettled, kSettled };
  std::uint32_t long_windows_ = 0;
  std::array<Probation, kMaxBlockSize + 1> probation_state_{};
  std::array<std::uint64_t, kMaxBlockSize + 1> probation_at_{};  // elapsed_ns_ at its last start
  std::uint64_t probation_spent_ = 0;
  int won_probation_ = 0;             // the size chosen by its probation, 0 for none
  int probation_size_ = 0;            // the size on probation, 0 for none
  std::uint64_t probation_left_ = 0;  // nanoseconds
  std::uint64_t probation_stretch_ = 0;
  bool have_chosen_cost_ = false;
  std::uint64_t trials_ = 0;
  Cost phase_;  // the candidate's warm-up or measurement so far
  Cost best_;
  Cost previous_best_;
  std::array<Cost, kMaxBlockSize + 1> last_cost_{};  // by block size, 0 for none
  // The candidates in this round's order, the first order_size_ of them: on a periodic tape,
  // its multiples only.
  std::array<int, kCandidates.size()> order_ = kCandidates;
  std::size_t order_size_ = kCandidates.size();
  int chosen_ = 0;
  bool known_ = false;
  bool warming_ = true;
  bool have_best_ = false;
  bool have_previous_ = false;
  bool wants_period_ = false;
  bool extra_first_ = false;  // the first round tries a fifth size, for the tape's period
  bool early_asked_ = false;  // the first trial has asked for the period
  CompiledRules rules_{};

  // The last few rule sets' choices, so that rules changed and changed back resume theirs.
  struct Remembered {
    CompiledRules rules{};
    int chosen = 0;
    std::uint64_t round = 0;
    Cost best;
    bool used = false;
  };
  static constexpr std::size_t kRemembered = 8;
  std::array<Remembered, kRemembered> remembered_{};
  std::size_t next_remembered_ = 0;
};

// Every size from kMinBlockSize to kMaxBlockSize, and none, exactly once.
static_assert([] {
  std::array<int, kMaxBlockSize + 1> seen{};
  for (const int k : PathChooser::kCandidates) {
    if (k != 0 && (k < kMinBlockSize || k > kMaxBlockSize)) return false;
    if (seen[static_cast<std::size_t>(k)]++ != 0) return false;
  }
  return true;
}());

// The block size to offer for a tape of this period: the multiple of it in 2 to 16 nearest 12,
// or 0 if it has none (a period of 1 or 0, or above 16).
int BlockSizeForPeriod(int period);

// The smallest period (1 to 16) of the written cells on either side of the head, up to 256 each
// way (the blank cells beyond the outermost written ones left out, and at least 24 cells and
// three periods needed); 0 if neither side has one. The tape is `length` cells; head is 0-based.
int TapePeriodNear(const char* tape, std::int64_t length, std::int64_t head);

}  // namespace turing::engine
