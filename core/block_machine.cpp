// Block transitions, their memory, and the loop over blocks.
#include "block_machine.h"

#include <array>
#include <bit>
#include <cstring>

#include "machine_state.h"

namespace turing {
namespace {

static_assert(std::endian::native == std::endian::little, "blocks are read as little-endian words");

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kZeros = kOnes * '0';
constexpr unsigned kSlots = kCompiledStates * kMaxBlockSize * 256;

std::array<BlockTransition, kSlots> slots;

constexpr unsigned SlotIndex(unsigned state, unsigned entry, unsigned bits) {
  return ((state * kMaxBlockSize + entry) << 8) | bits;
}

std::uint64_t Load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

void Store8(char* p, std::uint64_t word) { std::memcpy(p, &word, sizeof word); }

// The low bit of each of the 8 bytes, gathered into one byte (byte i to bit i).
unsigned PackBits(std::uint64_t word) {
  return static_cast<unsigned>((((word & kOnes) * 0x0102040810204080ULL) >> 56) & 0xFF);
}

// The cells for 8 bits: bit i becomes "0" or "1" in byte i.
std::uint64_t SpreadBits(unsigned bits) {
  std::uint64_t word = 0;
  for (unsigned i = 0; i < 8; ++i) word |= static_cast<std::uint64_t>((bits >> i) & 1U) << (8 * i);
  return word | kZeros;
}

// Byte patterns of all 256 blocks, so that a transition writes its block with one table read.
const std::array<std::uint64_t, 256> kSpread = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) table[bits] = SpreadBits(bits);
  return table;
}();

}  // namespace

void BlockMachine::Prepare(const CompiledRules& rules, int block_size) {
  if (generation_ != 0 && block_size == k_ && rules == rules_) return;
  rules_ = rules;
  k_ = block_size;
  static std::uint32_t last_generation = 0;  // shared by every BlockMachine, as the slots are
  generation_ = ++last_generation;
  if (generation_ == 0) {  // wrapped after 4 billion changes: start the slots afresh
    slots.fill(BlockTransition{});
    generation_ = last_generation = 1;
  }
}

const BlockTransition& BlockMachine::Transition(unsigned state, unsigned entry, unsigned bits) {
  BlockTransition& t = slots[SlotIndex(state, entry, bits)];
  if (t.generation == generation_) return t;
  t = BlockTransition{};
  t.generation = generation_;
  // A block of k cells in 6 states has k * 6 * 2^k configurations: a walk longer than that
  // never leaves the block.
  const unsigned limit = static_cast<unsigned>(k_) * kCompiledStates * (1U << k_);
  unsigned q = state;
  int cell = static_cast<int>(entry);
  unsigned b = bits;
  for (unsigned n = 1; n <= limit; ++n) {
    const CompiledRule& r = rules_.At(q, (b >> cell) & 1U);
    if (r.kind == RuleKind::kHalt || r.kind == RuleKind::kFail) break;
    if (r.write != '0' && r.write != '1') break;
    b = (b & ~(1U << cell)) | (static_cast<unsigned>(r.write - '0') << cell);
    q = r.next;
    cell += r.move;
    ++simulated_steps;
    if (cell < 0 || cell >= k_) {
      t.steps = static_cast<std::uint16_t>(n);
      t.bits = static_cast<std::uint8_t>(b);
      t.state = static_cast<std::uint8_t>(q);
      t.dir = static_cast<std::int8_t>(cell < 0 ? -1 : 1);
      t.usable = true;
      break;
    }
  }
  return t;
}

void BlockMachine::Run(char* tape, MachineRegisters& m, std::uint32_t& budget) {
  const int k = k_;
  const std::uint64_t mask = k == 8 ? ~0ULL : (1ULL << (8 * k)) - 1;
  // Blocks whose 8-byte word and both neighbouring cells lie on the tape.
  const std::int32_t first_block = 1;
  const std::int32_t end_block = (kTapeLength - 9) / k;
  const std::int32_t pos = m.head - 1;
  std::int32_t block = pos / k;
  unsigned entry = static_cast<unsigned>(pos % k);
  unsigned q = m.state;
  std::uint32_t left = budget;
  std::uint64_t lookups = 0;

  while (block >= first_block && block < end_block) {
    char* const cells = tape + static_cast<std::ptrdiff_t>(block) * k;
    const std::uint64_t word = Load8(cells);
    const std::uint64_t contents = word & mask;
    if (((contents ^ kZeros) & mask & ~kOnes) != 0) break;  // a cell holds neither "0" nor "1"
    const BlockTransition& t = Transition(q, entry, PackBits(contents));
    ++lookups;
    if (!t.usable || t.steps == 0 || t.steps > left) break;
    const std::uint64_t written = kSpread[t.bits] & mask;
    Store8(cells, (word & ~mask) | written);
    left -= t.steps;
    const int dir = t.dir < 0 ? -1 : 1;
    // Entered at the side it leaves from the far side of, in the state it leaves in: the next
    // block, if it holds the same cells, repeats this transition, and so on along the run.
    if (t.state == q && entry == (dir > 0 ? 0U : static_cast<unsigned>(k - 1))) {
      const std::int32_t room = dir > 0 ? end_block - 1 - block : block - first_block;
      std::int32_t most = static_cast<std::int32_t>(left / t.steps);
      if (most > room) most = room;
      std::int32_t r = 0;
      const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(dir) * k;
      char* next = cells + stride;
      while (r < most) {
        const std::uint64_t w = Load8(next);
        if ((w & mask) != contents) break;
        Store8(next, (w & ~mask) | written);
        next += stride;
        ++r;
      }
      crossed += static_cast<std::uint64_t>(r);
      left -= static_cast<std::uint32_t>(r) * t.steps;
      block += dir * r;
    }
    q = t.state;
    block += dir;
    entry = dir > 0 ? 0U : static_cast<unsigned>(k - 1);
  }
  m.head = block * k + static_cast<std::int32_t>(entry) + 1;
  m.state = static_cast<std::uint8_t>(q);
  m.count += budget - left;
  budget = left;
  this->lookups += lookups;
}

}  // namespace turing
