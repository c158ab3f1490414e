// The block machine's memory of window transitions: a fixed table of 8,192 slots (128 KiB),
// keyed by block size, state, direction and the two blocks' contents, so that every size keeps
// its transitions while others are tried. A new generation forgets them all at once.
#pragma once

#include <array>
#include <cstdint>

namespace turing::engine {

// What a window of two blocks does: its cells afterwards, the state and side it leaves in, and
// the steps it takes. A window that halts, fails, writes another symbol than "0" and "1", or
// stays inside longer than the bound is partial: it holds the steps up to that point and the
// cell the head is on then, so that the simulation is never thrown away. steps == 0: not even
// one step can be taken.
struct WindowTransition {
  std::uint32_t window = 0;  // bit i: cell i of the window from the left, 1 for "1"
  std::uint16_t steps = 0;
  std::uint8_t state = 0;
  std::uint8_t flags = 0;  // kExitsRight, kChains, kPartial; a partial one's cell above them
};
inline constexpr std::uint8_t kExitsRight = 1;
inline constexpr std::uint8_t kChains = 2;  // the next equal front block repeats it
inline constexpr std::uint8_t kPartial = 4;
inline constexpr unsigned kCellShift = 3;  // a partial transition's head cell in the window

class BlockMemo {
 public:
  static constexpr std::size_t kSlots = 8192;
  // The key's fields, from the lowest bit: front block, back block, direction, state, block
  // size, generation.
  static constexpr unsigned kBlockKeyBits = 16;
  static constexpr unsigned kStateKeyBits = 3;
  static constexpr unsigned kSizeKeyBits = 5;
  static constexpr unsigned kStateShift = 2 * kBlockKeyBits + 1;
  static constexpr unsigned kSizeShift = kStateShift + kStateKeyBits;
  static constexpr unsigned kGenerationShift = kSizeShift + kSizeKeyBits;
  static constexpr unsigned kGenerationBits = 64 - kGenerationShift;
  static constexpr std::uint32_t kLastGeneration = (1U << kGenerationBits) - 1;

  struct Slot {
    std::uint64_t key = 0;  // 0: empty; every key holds a generation of at least 1
    WindowTransition transition;
  };

  // The key of a window: generation, block size, state, direction and the two blocks.
  std::uint64_t Key(unsigned k, unsigned state, bool right, std::uint32_t back,
                    std::uint32_t front) const {
    return (static_cast<std::uint64_t>(generation_) << kGenerationShift) |
           (static_cast<std::uint64_t>(k) << kSizeShift) |
           (static_cast<std::uint64_t>(state) << kStateShift) |
           (static_cast<std::uint64_t>(right) << (2 * kBlockKeyBits)) |
           (static_cast<std::uint64_t>(back) << kBlockKeyBits) | front;
  }
  Slot& SlotFor(std::uint64_t key) {
    return slots_[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 51)];
  }

  // Forgets every transition in constant time; after the last generation the slots are
  // cleared once and counting starts again.
  void NewGeneration() {
    if (generation_ == kLastGeneration) {
      Clear();
    } else {
      ++generation_;
    }
  }
  // Forgets every transition and starts counting generations again, as a fresh memo.
  void Clear() {
    slots_.fill(Slot{});
    generation_ = 1;
  }
  std::uint32_t Generation() const { return generation_; }
  // For the test of the wrap: the next NewGeneration() call starts from `generation`, which
  // must be one the keys can hold (1 to kLastGeneration); others are taken as the last, so
  // that no later rule set can meet an earlier one's keys. Set back below the current one,
  // the slots are cleared first: the generations that follow were used already.
  void SetGeneration(std::uint32_t generation) {
    const std::uint32_t wanted =
        generation >= 1 && generation <= kLastGeneration ? generation : kLastGeneration;
    if (wanted < generation_) slots_.fill(Slot{});
    generation_ = wanted;
  }

 private:
  std::array<Slot, kSlots> slots_{};
  std::uint32_t generation_ = 1;
};

static_assert(sizeof(BlockMemo::Slot) == 16);
static_assert(BlockMemo::kGenerationBits == 23);
static_assert(sizeof(BlockMemo) <= 128 * 1024 + 64);

}  // namespace turing::engine
