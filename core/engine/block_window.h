// The block machine: the tape seen as blocks of k cells (2 to 16), with the head on the near
// edge of a front block and the block behind it carried in the machine's state. The window of
// the two blocks is one remembered transition, so a walk back and forth across the edge
// between them is one macro step; a transition that keeps the macro state repeats over the
// following equal front blocks and crosses them in one chain step.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/engine/block_memo.h"
#include "core/engine/compiled_rules.h"
#include "core/engine/engine_clock.h"
#include "core/engine_stats.h"
#include "core/exact_step.h"

namespace turing::engine {

inline constexpr int kMinBlockSize = 2;
inline constexpr int kMaxBlockSize = 16;
// A window that has not left after this many steps is left to the compiled loop.
inline constexpr unsigned kWindowStepBound = 0xFFFF;

// The memo's layout holds exactly these limits: a window of two blocks in 32 bits, its steps in
// 16, a partial transition's cell in the flags' 5 upper bits, and a key of 16 bits per block, 3
// for the state, 5 for the size and the generation above them.
static_assert(2 * kMaxBlockSize <= 32, "a window's cells fit WindowTransition::window");
static_assert(2 * kMaxBlockSize <= (0xFF >> kCellShift) + 1, "a window's cell fits the flags");
static_assert(kWindowStepBound <= 0xFFFF, "a window's steps fit WindowTransition::steps");
static_assert(kMaxBlockSize <= BlockMemo::kBlockKeyBits, "a block fits its field of the key");
static_assert(kCompiledStates <= (1 << BlockMemo::kStateKeyBits), "a state fits the key");
static_assert(kMaxBlockSize < (1 << BlockMemo::kSizeKeyBits), "a block size fits the key");
static_assert(kMaxBlockSize + 1 == kBlockSizeSlots, "every block size has its slot of counts");

class BlockWindowMachine {
 public:
  explicit BlockWindowMachine(BlockMemo& memo) : memo_(memo) {}

  // Use these rules and this block size from now on. Other rules start a new generation of the
  // memo; another size keeps it, as the size is part of each key.
  void Prepare(const CompiledRules& rules, int block_size);

  // Runs macro steps while they fit in the budget and fewer than `soft` steps (at most the
  // budget) are made: a window begun before that runs to its end within the budget, as a
  // window cut short is not remembered, and a long one cut at every stretch's end would never
  // be learnt. Stops after a partial one, where none can be taken, or where the window would
  // come within a cell of an end of the tape. The machine is left at a step boundary with the
  // carried block back on the tape; the steps made are counted and taken from the budget.
  // True if it made at least one whole macro step.
  bool Run(char* tape, MachineRegisters& m, std::uint32_t& budget, std::uint32_t soft);

  // Compiled steps to run before the next try at this size: doubled after each try that made
  // no macro step, up to the longest, and back to the shortest after one that did. Kept per
  // size across batches and trials, so that windows that never pay cost little.
  std::uint32_t Pause() const { return pause_[static_cast<std::size_t>(k_)]; }
  // What each block size did so far, indexed by size; [0] and [1] stay empty.
  using CountsBySize = std::array<BlockSizeSteps, kBlockSizeSlots>;
  const CountsBySize& BySize() const { return by_size_; }
  // The same over every size.
  std::uint64_t BlockSteps() const { return Total(&BlockSizeSteps::block_steps); }
  std::uint64_t ChainSteps() const { return Total(&BlockSizeSteps::chain_steps); }
  std::uint64_t SimulatedSteps() const { return Total(&BlockSizeSteps::simulated_steps); }
  std::uint64_t SimulatedWindows() const { return Total(&BlockSizeSteps::simulated_windows); }
  // Forgets the rules, the pauses and the counts, as a fresh machine.
  void Reset() {
    prepared_ = false;
    pause_.fill(0);
    origin_ = -1;
    by_size_.fill(BlockSizeSteps{});
    SetDue(nullptr, 0);
    until_check_ = kMacroStepsPerCheck;
  }

  // From now on, until called again, Run ends once the clock reads `at_ns` or later (checked
  // every kMacroStepsPerCheck macro steps), and the machine is overdue from then on; a null
  // clock sets no due time.
  void SetDue(EngineClock* clock, std::uint64_t at_ns) {
    due_clock_ = clock;
    due_at_ns_ = at_ns;
    overdue_ = false;
  }
  bool Overdue() const { return overdue_; }

  void Tried(bool moved) {
    std::uint32_t& p = pause_[static_cast<std::size_t>(k_)];
    p = moved ? kShortestPause : std::min(2 * p, kLongestPause);
  }

 private:
  std::uint64_t Total(std::uint64_t BlockSizeSteps::*count) const {
    std::uint64_t total = 0;
    for (const BlockSizeSteps& c : by_size_) total += c.*count;
    return total;
  }
  template <int K>
  bool RunSized(char* tape, MachineRegisters& m, std::uint32_t& budget, std::uint32_t soft);
  // Where a walk of a window's cells ended: its cells, steps, state (premultiplied) and the
  // head's cell, just outside the window if the head left it.
  struct Walk {
    std::uint32_t window;
    unsigned steps;
    unsigned q2;
    int cell;
    bool left;
  };
  // Out of line, so that the memo's look-up stays small enough to be inlined in the block loop.
  template <int K>
  [[gnu::noinline]] Walk WalkWindow(unsigned q2, std::uint32_t w, int cell, unsigned limit);

  // A window is walked a span of cells at a time where it can be: what the rules do from a
  // state with the head on cell 4 of 8, until the head leaves them, a rule stops the walk, or
  // kSpanLongestWalk steps. Learnt on first use per rules. A counter's windows run thousands of
  // steps back and forth over a few cells, and one look-up costs about what one single step's
  // chain of dependent loads does.
  struct SpanWalk {
    std::uint8_t bits;      // the eight cells after, bit i for cell i
    std::uint8_t q2_after;  // the state after, premultiplied, plus 1; 0 before it is learnt
    std::int8_t moved;      // how far the head moved: -5 or 4 where it left the span
    std::uint8_t steps;
  };
  static constexpr std::size_t kSpanCells = 8;
  static constexpr int kSpanHead = 4;
  static constexpr std::size_t kSpanPatterns = 1U << kSpanCells;
  static constexpr std::uint32_t kSpanMask = kSpanPatterns - 1;
  static constexpr unsigned kSpanLongestWalk = 255;
  // Spans pay on windows of blocks of 9 and more from the first step, and on those of 8 or
  // fewer once a window has gone on long; a bouncer's or the opening's shorter windows there
  // met new spans more often than old ones, and learning them cost more than it saved.
  static constexpr unsigned SpanAfter(int k) { return k >= 9 ? 0 : 256; }
  SpanWalk FillSpan(std::size_t at);
  template <int K>
  WindowTransition Transition(unsigned state, bool right, std::uint32_t back, std::uint32_t front,
                              std::uint32_t left);

  // The clock is read every this many macro steps where a due time is set: a macro step
  // remembered takes 3 to 10 ns, so a reading (20 ns) costs under 1 % of them, and a stretch
  // ends within about 10 µs of its due time. A window walked step by step (to fill the memo, or
  // from inside a block, after a window too long to remember whole) counts a macro step for
  // every 32 of its steps, which take about as long.
  static constexpr std::uint32_t kMacroStepsPerCheck = 1024;
  static constexpr std::uint32_t kWalkedStepsPerMacroStep = 32;
  // So much work done: true once past the due time, the clock read when the work since the last
  // reading reaches kMacroStepsPerCheck macro steps.
  bool Spent(std::uint32_t macro_steps) {
    if (until_check_ > macro_steps) {
      until_check_ -= macro_steps;
      return overdue_;
    }
    return PastDue();
  }
  // Out of line, so that the block loop stays small.
  [[gnu::noinline]] bool PastDue();

  static constexpr std::uint32_t kShortestPause = 32;
  static constexpr std::uint32_t kLongestPause = 1U << 16;

  // The rules as the window's simulation reads them: indexed by state * 2 + symbol, the next
  // state premultiplied likewise.
  struct SimRule {
    std::uint8_t next2 = 0;
    std::int8_t move = 0;
    std::uint8_t write = 0;  // 0 or 1
    bool stop = true;
  };

  // One step of a window's simulation: the head's cell written, the state and the cell moved on.
  static void Take(const SimRule& r, std::uint32_t& cells, unsigned& q2, int& cell) {
    cells = (cells & ~(1U << cell)) | (std::uint32_t{r.write} << cell);
    q2 = r.next2;
    cell += r.move;
  }

  BlockMemo& memo_;
  std::array<std::uint32_t, kMaxBlockSize + 1> pause_{};
  // The cell of the first block entry on these rules, -1 before it: every size's grid is laid
  // from it.
  std::int64_t origin_ = -1;
  std::array<SimRule, static_cast<std::size_t>(kCompiledStates) * 2> sim_{};
  CompiledRules rules_{};
  bool prepared_ = false;
  int k_ = 0;
  CountsBySize by_size_{};
  // By state and the span's cells.
  std::array<SpanWalk, static_cast<std::size_t>(kCompiledStates) * kSpanPatterns> spans_{};
  bool spans_learnt_ = false;  // spans_ holds a learnt span
  EngineClock* due_clock_ = nullptr;
  std::uint64_t due_at_ns_ = 0;
  bool overdue_ = false;
  std::uint32_t until_check_ = kMacroStepsPerCheck;  // macro steps to the next reading
};

}  // namespace turing::engine
