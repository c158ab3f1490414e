// Blocks of K cells (2 to 16) as bits: read and written exactly K bytes at a time, and runs
// of one block written out.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/engine/run_scan.h"

namespace turing::engine {

static_assert(std::endian::native == std::endian::little, "blocks are read as little-endian words");

inline constexpr std::uint64_t kZeros = kOnes * '0';

// The low bit of each of the 8 bytes, gathered into one byte (byte i to bit i).
inline std::uint32_t PackBits(std::uint64_t word) {
  return static_cast<std::uint32_t>((((word & kOnes) * 0x0102040810204080ULL) >> 56) & 0xFF);
}

// Byte patterns of all 256 bytes of bits: bit i becomes "0" or "1" in byte i.
inline const std::array<std::uint64_t, 256> kSpread = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    std::uint64_t word = 0;
    for (unsigned i = 0; i < 8; ++i)
      word |= static_cast<std::uint64_t>((bits >> i) & 1U) << (8 * i);
    table[bits] = word | kZeros;
  }
  return table;
}();

// The K cells from p as bits; false if one holds neither "0" nor "1". Reads exactly K bytes, so
// that a read never overlaps the neighbour's last write.
template <int K>
bool LoadBits(const char* p, std::uint32_t& bits) {
  if constexpr (K > 8) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!LoadBits<8>(p, low) || !LoadBits<K - 8>(p + 8, high)) return false;
    bits = low | (high << 8);
    return true;
  } else {
    std::uint64_t word = 0;
    std::memcpy(&word, p, K);
    constexpr std::uint64_t mask = K == 8 ? ~0ULL : (1ULL << (8 * K)) - 1;
    if (((word ^ (kZeros & mask)) & ~kOnes) != 0) return false;
    bits = PackBits(word);
    return true;
  }
}

// Writes K cells from their bits, exactly K bytes.
template <int K>
void StoreBits(char* p, std::uint32_t bits) {
  if constexpr (K > 8) {
    StoreBits<8>(p, bits);
    StoreBits<K - 8>(p + 8, bits >> 8);
  } else {
    const std::uint64_t word = kSpread[bits & 0xFF];
    std::memcpy(p, &word, K);
  }
}

template <int K>
constexpr std::uint32_t kBlockMask = (1U << K) - 1;
template <int K>
constexpr auto kCells = static_cast<std::uint32_t>(K);

// Writes `count` contiguous blocks of `bits` from `first` on (to the right).
template <int K>
void FillBlocks(char* first, std::uint32_t bits, std::uint32_t count) {
  if (bits == 0 || bits == kBlockMask<K>) {
    std::memset(first, bits == 0 ? '0' : '1', static_cast<std::size_t>(count) * K);
    return;
  }
  // Short runs block by block; long ones from the pattern repeated, many blocks a copy.
  if (count * kCells<K> < 64) {
    for (std::uint32_t i = 0; i < count; ++i)
      StoreBits<K>(first + static_cast<std::size_t>(i) * K, bits);
    return;
  }
  // The pattern over and over, a whole block a copy: the last copy may reach past the end.
  char repeated[kRepeatedPattern + kCells<K>];
  for (std::size_t at = 0; at < kRepeatedPattern; at += kCells<K>)
    StoreBits<K>(repeated + at, bits);
  FillPeriodic(first, repeated, kCells<K>, count);
}

}  // namespace turing::engine
