// The word-at-a-time scans and fills of runs and repeated patterns against cell-by-cell ones,
// at every alignment, both ways, with limits that end inside, at and past a run's end.
#include "core/engine/run_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace turing::engine {
namespace {

std::uint32_t NaiveRunLength(const char* p, int dir, char symbol, std::uint32_t limit) {
  std::uint32_t n = 0;
  while (n < limit && p[dir * static_cast<std::int64_t>(n)] == symbol) ++n;
  return n;
}

std::uint32_t NaivePeriodicLength(const char* p, int dir, std::uint32_t period,
                                  std::uint32_t limit) {
  std::uint32_t n = 0;
  while (n < limit) {
    const std::int64_t at = dir * static_cast<std::int64_t>(n);
    if (p[at] != p[at - dir * static_cast<std::int64_t>(period)]) break;
    ++n;
  }
  return n;
}

// A tape of runs of random lengths (some over a hundred cells), with guard cells around it so
// that a scan that reads past its limit is caught by the sanitizer build.
std::string RandomTape(std::mt19937& rng, std::size_t size) {
  std::string tape;
  while (tape.size() < size) {
    const char c = "01x"[rng() % 3];
    tape.append(1 + rng() % (rng() % 4 == 0 ? 150 : 12), c);
  }
  tape.resize(size);
  return tape;
}

TEST(RunScan, RunLengthAndFillRunMatchCellByCell) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    std::string tape = RandomTape(rng, 600);
    const auto at = static_cast<std::int64_t>(150 + rng() % 300);
    for (const int dir : {1, -1}) {
      const char symbol = tape[static_cast<std::size_t>(at)];
      const auto limit = static_cast<std::uint32_t>(rng() % 149);
      const char* p = tape.data() + at;
      ASSERT_EQ(RunLength(p, dir, symbol, limit), NaiveRunLength(p, dir, symbol, limit))
          << "at " << at << " dir " << dir << " limit " << limit;
      std::string expected = tape;
      for (std::uint32_t i = 0; i < limit; ++i)
        expected[static_cast<std::size_t>(at + dir * static_cast<std::int64_t>(i))] = 'y';
      std::string got = tape;
      FillRun(got.data() + at, dir, 'y', limit);
      ASSERT_EQ(got, expected) << "at " << at << " dir " << dir << " limit " << limit;
    }
  }
}

TEST(RunScan, PeriodicLengthMatchesCellByCell) {
  std::mt19937 rng(11);
  for (int round = 0; round < 2000; ++round) {
    const auto period = static_cast<std::uint32_t>(1 + rng() % 32);
    // A pattern repeated for a random stretch, then broken now and then.
    std::string unit;
    for (std::uint32_t i = 0; i < period; ++i) unit.push_back("01"[rng() % 2]);
    std::string tape;
    while (tape.size() < 700) tape += unit;
    tape.resize(700);
    if (rng() % 2 == 0) tape[static_cast<std::size_t>(200 + rng() % 300)] ^= 1;
    const auto at = static_cast<std::int64_t>(100 + rng() % 500);
    const auto limit = static_cast<std::uint32_t>(rng() % 97);
    for (const int dir : {1, -1}) {
      const char* p = tape.data() + at;
      ASSERT_EQ(PeriodicLength(p, dir, period, limit), NaivePeriodicLength(p, dir, period, limit))
          << "at " << at << " dir " << dir << " period " << period << " limit " << limit;
    }
  }
}

TEST(RunScan, FillPeriodicWritesExactlyTheCopies) {
  for (std::uint32_t period = 1; period <= 32; ++period) {
    std::string unit;
    for (std::uint32_t i = 0; i < period; ++i) unit.push_back(i % 3 == 0 ? '1' : '0');
    std::string repeated;
    while (repeated.size() < kRepeatedPattern + period) repeated += unit;
    for (const std::uint32_t count : {0U, 1U, 2U, 7U}) {
      std::string tape(300, 'x');
      FillPeriodic(tape.data() + 5, repeated.data(), period, count);
      std::string expected(300, 'x');
      for (std::uint32_t i = 0; i < count; ++i) expected.replace(5 + i * period, period, unit);
      ASSERT_EQ(tape, expected) << "period " << period << " count " << count;
    }
  }
}

}  // namespace
}  // namespace turing::engine
