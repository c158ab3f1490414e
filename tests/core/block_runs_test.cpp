// The block machine's runs with deferred fills against a tape written at once: random stores,
// fills, reads and scans on the grid of blocks must leave the tape as the plain writes would,
// and every read and every claim of a repeating stretch must hold on that tape.
#include "core/engine/block_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace turing::engine {
namespace {

template <int K>
std::uint32_t BitsAt(const std::string& tape, std::int64_t at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < K; ++i) {
    bits |= static_cast<std::uint32_t>(tape[static_cast<std::size_t>(at + i)] - '0') << i;
  }
  return bits;
}

template <int K>
void WriteBlocks(std::string& tape, std::int64_t begin, std::int64_t end, std::uint32_t bits) {
  for (std::int64_t at = begin; at < end; at += K) {
    for (int i = 0; i < K; ++i) {
      tape[static_cast<std::size_t>(at + i)] = static_cast<char>('0' + ((bits >> i) & 1U));
    }
  }
}

template <int K>
void RunRandomOperations(std::uint32_t seed) {
  constexpr std::int64_t kBlocks = 120;
  std::mt19937 rng(seed);
  const auto below = [&](std::uint32_t n) { return static_cast<std::int64_t>(rng() % n); };
  const std::int64_t origin = below(K);  // the grid's offset on the tape
  const auto length = static_cast<std::size_t>(origin + (kBlocks + 1) * K);
  std::string expected(length, '0');
  for (char& c : expected) c = static_cast<char>('0' + below(2));
  std::string tape = expected;
  // A few patterns only, so that neighbouring runs often repeat each other.
  const std::uint32_t patterns[] = {0, kBlockMask<K>,
                                    static_cast<std::uint32_t>(rng()) & kBlockMask<K>,
                                    static_cast<std::uint32_t>(rng()) & kBlockMask<K>};
  const auto block = [&](std::int64_t i) { return origin + i * K; };
  BlockRuns<K> runs(tape.data());
  for (int op = 0; op < 400; ++op) {
    const std::int64_t i = 1 + below(kBlocks - 2);
    const std::uint32_t bits = patterns[below(4)];
    const std::string where = "op " + std::to_string(op) + " block " + std::to_string(i);
    switch (below(6)) {
      case 0:
        runs.Store(block(i), bits);
        WriteBlocks<K>(expected, block(i), block(i + 1), bits);
        break;
      case 1: {
        const std::int64_t end = std::min(i + 1 + below(40), kBlocks - 1);
        runs.Fill(block(i), block(end), bits);
        WriteBlocks<K>(expected, block(i), block(end), bits);
        break;
      }
      case 2: {
        std::uint32_t got = 0;
        ASSERT_TRUE(runs.Read(block(i), got)) << where;
        ASSERT_EQ(got, BitsAt<K>(expected, block(i))) << where;
        break;
      }
      case 3: {
        // A scan from off the grid: the block behind it may lie partly in a pending run,
        // which is then written out whole.
        const int dir = below(2) == 0 ? 1 : -1;
        const std::int64_t from = block(i) + below(K);
        const std::int64_t room = dir > 0 ? static_cast<std::int64_t>(length) - from : from + 1;
        const std::int64_t open = runs.PrepareScan(from, dir, std::min<std::int64_t>(room, 30));
        for (std::int64_t n = -K; n < open; ++n) {
          const auto x = static_cast<std::size_t>(from + dir * n);
          ASSERT_EQ(tape[x], expected[x]) << where << " off the grid, open " << open;
        }
        break;
      }
      default: {
        const int dir = below(2) == 0 ? 1 : -1;
        const std::int64_t near = dir > 0 ? block(i) : block(i + 1) - 1;
        const std::int64_t known = runs.KnownPeriodic(near, dir);
        for (std::int64_t n = 0; n < known; ++n) {
          const std::int64_t x = near + dir * n;
          ASSERT_EQ(expected[static_cast<std::size_t>(x)],
                    expected[static_cast<std::size_t>(x - dir * K)])
              << where << " known " << known;
        }
        const std::int64_t from = near + dir * known;
        const std::int64_t room = dir > 0 ? static_cast<std::int64_t>(length) - from : from + 1;
        const std::int64_t open = runs.PrepareScan(from, dir, std::min<std::int64_t>(room, 30));
        // The cells behind `from` and the open stretch are real on the tape.
        for (std::int64_t n = -K; n < open; ++n) {
          const auto x = static_cast<std::size_t>(from + dir * n);
          ASSERT_EQ(tape[x], expected[x]) << where << " open " << open << " cell " << n;
        }
        break;
      }
    }
  }
  runs.WriteOutAll();
  EXPECT_EQ(tape, expected);
}

TEST(BlockRuns, DeferredFillsLeaveTheTapeAsPlainWrites) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    RunRandomOperations<2>(seed);
    RunRandomOperations<3>(seed);
    RunRandomOperations<8>(seed);
    RunRandomOperations<11>(seed);
    RunRandomOperations<16>(seed);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace turing::engine
