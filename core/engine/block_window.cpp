// Window transitions, their memory, and the loop over blocks.
#include "core/engine/block_window.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>

#include "core/engine/block_runs.h"
#include "core/engine/run_scan.h"
#include "core/tape_length.h"

namespace turing::engine {
namespace {

// The number of blocks of K cells from the front block on, at most `most`, equal to the block
// just behind it: `near` is the front block's near edge, dir the way the head goes.
template <int K>
std::uint32_t EqualBlocks(const char* tape, std::int64_t near, int dir, std::uint32_t most,
                          BlockRuns<K>& runs) {
  const std::int64_t limit = static_cast<std::int64_t>(most) * K;
  std::int64_t cells = std::min(runs.KnownPeriodic(near, dir), limit);
  if (cells < limit) {
    const std::int64_t from = near + dir * cells;
    const std::int64_t open = runs.PrepareScan(from, dir, limit - cells);
    if (open > 0) {
      cells += PeriodicLength(tape + from, dir, kCells<K>, static_cast<std::uint32_t>(open));
    }
  }
  return static_cast<std::uint32_t>(cells / K);
}

}  // namespace

void BlockWindowMachine::Prepare(const CompiledRules& rules, int block_size) {
  assert(block_size >= kMinBlockSize && block_size <= kMaxBlockSize);
  if (!prepared_ || !(rules == rules_)) {
    rules_ = rules;
    prepared_ = true;
    for (std::size_t i = 0; i < sim_.size(); ++i) {
      const CompiledRule& r = rules.rule[i];
      // Halts, failures and other symbols than "0" and "1" end a window's simulation.
      const bool stop = r.kind == RuleKind::kHalt || r.kind == RuleKind::kFail ||
                        (r.write != '0' && r.write != '1');
      sim_[i] = stop ? SimRule{}
                     : SimRule{static_cast<std::uint8_t>(2 * r.next), r.move,
                               static_cast<std::uint8_t>(r.write - '0'), false};
    }
    memo_.NewGeneration();
    // A fresh machine's spans are all unknown already.
    if (spans_learnt_) spans_.fill(SpanWalk{});
    spans_learnt_ = false;
    pause_.fill(kShortestPause);
    origin_ = -1;
  }
  k_ = block_size;
}

bool BlockWindowMachine::PastDue() {
  until_check_ = kMacroStepsPerCheck;
  if (due_clock_ != nullptr && due_clock_->NowNs() >= due_at_ns_) overdue_ = true;
  return overdue_;
}

BlockWindowMachine::SpanWalk BlockWindowMachine::FillSpan(std::size_t at) {
  std::uint32_t bits = static_cast<std::uint32_t>(at % kSpanPatterns);
  auto q2 = static_cast<unsigned>(at / kSpanPatterns * 2);
  int cell = kSpanHead;
  unsigned n = 0;
  while (n < kSpanLongestWalk) {
    const SimRule& r = sim_[q2 + ((bits >> cell) & 1U)];
    if (r.stop) break;
    Take(r, bits, q2, cell);
    ++n;
    if (cell < 0 || cell >= static_cast<int>(kSpanCells)) break;
  }
  SpanWalk& walk = spans_[at];
  walk = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(q2 + 1),
          static_cast<std::int8_t>(cell - kSpanHead), static_cast<std::uint8_t>(n)};
  spans_learnt_ = true;
  return walk;
}

template <int K>
BlockWindowMachine::Walk BlockWindowMachine::WalkWindow(unsigned q2, std::uint32_t w, int cell,
                                                        unsigned limit) {
  constexpr int kWindow = 2 * K;
  unsigned n = 0;
  // Single steps first, in a loop of their own: any more work per step costs the opening's
  // memo learning a few per cent.
  for (const unsigned first = std::min(limit, SpanAfter(K)); n < first; ++n) {
    const SimRule& r = sim_[q2 + ((w >> cell) & 1U)];
    if (r.stop) return {w, n, q2, cell, false};
    Take(r, w, q2, cell);
    if (static_cast<unsigned>(cell) >= static_cast<unsigned>(kWindow))
      return {w, n + 1, q2, cell, true};
  }
  for (;;) {
    // The span of cells around the head, where it lies inside the window.
    const int base = cell - kSpanHead;
    if (base >= 0 && base + static_cast<int>(kSpanCells) <= kWindow) {
      const std::size_t at = q2 / 2 * kSpanPatterns + ((w >> base) & kSpanMask);
      SpanWalk span = spans_[at];
      if (span.q2_after == 0) span = FillSpan(at);
      // A walk that stops on a rule (0 steps) or would pass the limit is taken step by step
      // below, so that the window ends exactly where a walk of single steps would.
      if (span.steps != 0 && span.steps <= limit - n) {
        w = (w & ~(kSpanMask << base)) | (std::uint32_t{span.bits} << base);
        q2 = span.q2_after - 1U;
        cell += span.moved;
        n += span.steps;
        by_size_[K].spanned_steps += span.steps;
        if (static_cast<unsigned>(cell) >= static_cast<unsigned>(kWindow))
          return {w, n, q2, cell, true};
        continue;
      }
    }
    const SimRule& r = sim_[q2 + ((w >> cell) & 1U)];
    if (n == limit || r.stop) return {w, n, q2, cell, false};
    Take(r, w, q2, cell);
    ++n;
    if (static_cast<unsigned>(cell) >= static_cast<unsigned>(kWindow))
      return {w, n, q2, cell, true};
  }
}

template <int K>
WindowTransition BlockWindowMachine::Transition(unsigned state, bool right, std::uint32_t back,
                                                std::uint32_t front, std::uint32_t left) {
  const std::uint64_t key = memo_.Key(K, state, right, back, front);
  BlockMemo::Slot& slot = memo_.SlotFor(key);
  if (slot.key == key) return slot.transition;
  WindowTransition t;
  // At most the bound, and no more than the budget: a simulation cut short by the budget is
  // used but not remembered, as the same window may well leave with more steps to go.
  const unsigned limit = std::min<unsigned>(kWindowStepBound, left);
  const Walk walk = WalkWindow<K>(state * 2, right ? (back | (front << K)) : (front | (back << K)),
                                  right ? K : K - 1, limit);
  Spent(walk.steps / kWalkedStepsPerMacroStep);
  t.window = walk.window;
  t.steps = static_cast<std::uint16_t>(walk.steps);
  t.state = static_cast<std::uint8_t>(walk.q2 / 2);
  if (!walk.left) {
    // The cells take the next step from here: the steps so far are kept.
    t.flags = static_cast<std::uint8_t>(kPartial | (walk.cell << kCellShift));
    if (walk.steps == limit && limit < kWindowStepBound) {
      by_size_[K].simulated_steps += walk.steps;
      ++by_size_[K].simulated_windows;
      return t;
    }
  } else {
    const bool exits_right = walk.cell >= 2 * K;
    const std::uint32_t carried = exits_right ? (walk.window >> K) : (walk.window & kBlockMask<K>);
    t.flags = static_cast<std::uint8_t>(
        (exits_right ? kExitsRight : 0) |
        (walk.q2 == state * 2 && exits_right == right && carried == back ? kChains : 0));
  }
  by_size_[K].simulated_steps += t.steps;
  ++by_size_[K].simulated_windows;
  slot.key = key;
  slot.transition = t;
  return t;
}

template <int K>
bool BlockWindowMachine::RunSized(char* tape, MachineRegisters& m, std::uint32_t& budget,
                                  std::uint32_t soft) {
  constexpr std::int64_t kWindow = 2 * static_cast<std::int64_t>(K);
  constexpr std::int64_t n = kTapeLength;
  // A window [wl, wl + 2K) is usable while it and the cell on each side lie on the tape, so
  // that the head stays on the tape whichever way it leaves.
  const auto window_fits = [](std::int64_t wl) { return wl >= 1 && wl + kWindow + 1 <= n; };

  // Entered on the size's own grid, laid from the cell where a block of any size was first
  // entered on these rules (a size first run late, in a trial or after a switch, so meets the
  // blocks a run at that size alone would have), so that an entry after a cut (a stretch's budget,
  // a window longer than the budget left, a pause in the compiled loop) meets the blocks the memo
  // learnt before it: at the first cell of a block facing right (the back block before it), at the
  // last facing left (the back block after it), or from inside a block, after its cells and the
  // next block's are walked until the head leaves them. Blocks laid afresh from the head at each
  // entry cut a counter's windows apart differently every time, and its memo never filled.
  const std::int64_t cell = m.head - 1;
  if (origin_ < 0) origin_ = cell;
  const auto offset = static_cast<int>((cell - origin_ % K + K) % K);
  std::int64_t front = cell - offset;  // 0-based first cell of the front block
  bool right = true;
  unsigned q = m.state;
  std::uint32_t left = budget;
  std::uint32_t back = 0;
  std::int64_t inside = -1;  // the head's cell after a partial transition
  if (offset == 0) {
    if (!window_fits(front - K) || !LoadBits<K>(tape + front - K, back)) return false;
  } else if (offset == K - 1) {
    right = false;
    if (!window_fits(front) || !LoadBits<K>(tape + front + K, back)) return false;
  } else {
    const std::int64_t wl = front;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!window_fits(wl) || !LoadBits<K>(tape + wl, low) || !LoadBits<K>(tape + wl + K, high)) {
      return false;
    }
    const Walk walk =
        WalkWindow<K>(2 * q, low | (high << K), offset, std::min<unsigned>(kWindowStepBound, left));
    Spent(1 + walk.steps / kWalkedStepsPerMacroStep);
    left -= walk.steps;
    q = walk.q2 / 2;
    low = walk.window & kBlockMask<K>;
    high = walk.window >> K;
    if (!walk.left) {
      StoreBits<K>(tape + wl, low);
      StoreBits<K>(tape + wl + K, high);
      inside = wl + walk.cell;
    } else if (walk.cell >= 2 * K) {
      StoreBits<K>(tape + wl, low);
      back = high;
      front = wl + kWindow;
    } else {
      StoreBits<K>(tape + wl + K, high);
      back = low;
      right = false;
      front = wl - K;
    }
  }
  std::uint32_t macro_steps = 0;
  std::uint64_t chained = 0;
  BlockRuns<K> runs(tape);

  // No window is begun once `soft` steps are made; one begun before runs to its end.
  while (inside < 0 && budget - left < soft) {
    if (Spent(1)) break;
    const std::int64_t wl = right ? front - K : front;
    if (!window_fits(wl)) break;
    std::uint32_t front_bits = 0;
    if (!runs.Read(front, front_bits)) break;
    const WindowTransition t = Transition<K>(q, right, back, front_bits, left);
    if (t.steps == 0 || t.steps > left) break;
    left -= t.steps;
    const std::uint32_t low = t.window & kBlockMask<K>;
    const std::uint32_t high = t.window >> K;
    q = t.state;
    if (t.flags & kPartial) {
      // The head stays inside: both blocks back onto the tape, the cells go on from there.
      runs.Store(wl, low);
      runs.Store(wl + K, high);
      inside = wl + (t.flags >> kCellShift);
      break;
    }
    ++macro_steps;
    if (t.flags & kExitsRight) {
      runs.Store(wl, low);
      back = high;
      right = true;
      front = wl + kWindow;
    } else {
      runs.Store(wl + K, high);
      back = low;
      right = false;
      front = wl - K;
    }
    if (!(t.flags & kChains)) continue;

    // The same macro state again: each following front block equal to this one repeats the
    // transition, writing where the front block before it was.
    std::uint32_t most = (soft - std::min(soft, budget - left)) / t.steps;
    std::int64_t room = 0;
    if (right) {
      room = front + K + 1 <= n ? (n - K - 1 - front) / K + 1 : 0;
    } else {
      room = front >= 1 ? (front - 1) / K + 1 : 0;
    }
    if (room < static_cast<std::int64_t>(most)) most = static_cast<std::uint32_t>(room);
    // The block the transition started on is still on the tape just behind the new front one;
    // what an earlier chain step filled is known to repeat and is not compared again.
    const std::uint32_t r =
        EqualBlocks<K>(tape, right ? front : front + K - 1, right ? 1 : -1, most, runs);
    if (r == 0) continue;
    const auto span = static_cast<std::int64_t>(r) * K;
    if (right) {
      // With the block stored at wl, all of [wl, front - K + span) now holds `low`.
      runs.Fill(wl, front - K + span, low);
      front += span;
    } else {
      const std::int64_t first = front - span + kWindow;
      runs.Fill(first, wl + kWindow, high);
      front -= span;
    }
    left -= r * t.steps;
    chained += std::uint64_t{r} * t.steps;
  }
  // Back to cells: the carried block onto the tape, the head on the front block's near edge,
  // or where a partial transition left it.
  runs.WriteOutAll();
  std::int64_t head = inside;
  if (head < 0) {
    const std::int64_t back_at = right ? front - K : front + K;
    assert(back_at >= 0 && back_at + K <= n);
    StoreBits<K>(tape + back_at, back);
    head = right ? front : front + K - 1;
  }
  assert(head >= 0 && head < n);
  m.head = static_cast<std::int32_t>(head + 1);
  m.state = static_cast<std::uint8_t>(q);
  m.count += budget - left;
  by_size_[K].block_steps += budget - left;
  by_size_[K].chain_steps += chained;
  budget = left;
  return macro_steps != 0;
}

bool BlockWindowMachine::Run(char* tape, MachineRegisters& m, std::uint32_t& budget,
                             std::uint32_t soft) {
  assert(soft <= budget);
  assert(k_ >= kMinBlockSize && k_ <= kMaxBlockSize);
  using Runner =
      bool (BlockWindowMachine::*)(char*, MachineRegisters&, std::uint32_t&, std::uint32_t);
  // One loop per block size, each with its exact-size reads and writes.
  static constexpr auto kRunners = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Runner, sizeof...(I)>{&BlockWindowMachine::RunSized<kMinBlockSize + I>...};
  }
  (std::make_index_sequence<kMaxBlockSize - kMinBlockSize + 1>{});
  return (this->*kRunners[static_cast<std::size_t>(k_ - kMinBlockSize)])(tape, m, budget, soft);
}

}  // namespace turing::engine
