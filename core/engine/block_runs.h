// The runs of one block repeated that the block machine's chain steps write, with their fills
// deferred.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

#include "core/engine/block_bits.h"

namespace turing::engine {

// The runs of one block repeated that this call's chain steps wrote, on the grid of its blocks.
// A run is known to repeat, so the next sweep over it is not compared again; and its fill is
// deferred (pending): the tape under it is stale until the run is written out, which happens
// when a store cuts it, a scan reads past it, a newer run pushes it out, or the call ends. A
// sweep that refills a run before then saves the writes of the run it replaces.
template <int K>
class BlockRuns {
 public:
  explicit BlockRuns(char* tape) : tape_(tape) {}

  // The block at `at`: from a pending run, or read from the tape (false if a cell there
  // holds neither "0" nor "1").
  bool Read(std::int64_t at, std::uint32_t& bits) const {
    for (const Run& r : runs_) {
      // Blocks are read on the runs' grid: a block partly in a pending run would read stale
      // cells from the tape.
      assert(!r.pending || at + K <= r.begin || at >= r.end ||
             (at >= r.begin && at + K <= r.end && (at - r.begin) % K == 0));
      if (r.pending && at >= r.begin && at + K <= r.end) {
        bits = r.bits;
        return true;
      }
    }
    return LoadBits<K>(tape_ + at, bits);
  }

  // Writes one block: the runs under it lose it first.
  void Store(std::int64_t at, std::uint32_t bits) {
    Cut(at, at + K);
    StoreBits<K>(tape_ + at, bits);
  }

  // [begin, end) now holds `bits` over and over; it is written out later.
  void Fill(std::int64_t begin, std::int64_t end, std::uint32_t bits) {
    assert(begin < end && (end - begin) % K == 0);
    Cut(begin, end);
    Run* slot = nullptr;
    for (Run& r : runs_) {
      if (r.begin == r.end) slot = &r;
    }
    if (slot == nullptr) {
      slot = &runs_[next_];
      next_ = (next_ + 1) % kRuns;
      WriteOut(*slot);
    }
    *slot = {begin, end, bits, true};
  }

  // How many cells from `near` on in direction dir are known to repeat the cells K behind
  // them.
  std::int64_t KnownPeriodic(std::int64_t near, int dir) const {
    for (const Run& r : runs_) {
      if (dir > 0 && near - K >= r.begin && near < r.end) return r.end - near;
      if (dir < 0 && near + K < r.end && near >= r.begin) return near - r.begin + 1;
    }
    return 0;
  }

  // Makes the K cells behind `from` real on the tape and tells how many cells from `from` on in
  // direction dir, at most `most`, lie outside every pending run, so that they can be compared
  // on the tape.
  std::int64_t PrepareScan(std::int64_t from, int dir, std::int64_t most) {
    const std::int64_t behind = dir > 0 ? from - K : from + 1;
    for (Run& r : runs_) {
      if (!r.pending || behind >= r.end || behind + K <= r.begin) continue;
      // A block on the run's grid inside it: its cells are written, the rest stays pending.
      // Off the grid (the engine never scans from there) the pattern does not line up with it,
      // and the whole run is written out.
      if (behind >= r.begin && behind + K <= r.end && (behind - r.begin) % K == 0) {
        StoreBits<K>(tape_ + behind, r.bits);
      } else {
        WriteOut(r);
      }
    }
    for (const Run& r : runs_) {
      if (!r.pending || r.begin == r.end) continue;
      if (dir > 0 && r.end > from && r.begin < from + most) {
        most = std::max<std::int64_t>(r.begin - from, 0);
      }
      if (dir < 0 && r.begin <= from && r.end > from + 1 - most) {
        most = std::max<std::int64_t>(from + 1 - r.end, 0);
      }
    }
    return most;
  }

  // Every pending run onto the tape.
  void WriteOutAll() {
    for (Run& r : runs_) WriteOut(r);
  }

 private:
  struct Run {
    std::int64_t begin = 0;
    std::int64_t end = 0;
    std::uint32_t bits = 0;
    bool pending = false;
  };
  static constexpr std::size_t kRuns = 4;

  // The cells [begin, end) of a run with `bits` onto the tape.
  void Write(std::int64_t begin, std::int64_t end, std::uint32_t bits) {
    assert((end - begin) % K == 0);  // whole blocks only: a rest would stay stale
    if (end > begin)
      FillBlocks<K>(tape_ + begin, bits, static_cast<std::uint32_t>((end - begin) / K));
  }

  void WriteOut(Run& r) {
    if (r.pending) Write(r.begin, r.end, r.bits);
    r.pending = false;
  }

  // [begin, end) is about to be written: each run keeps its longer part outside it; the
  // shorter part of a pending run is written out first, as it would be lost.
  void Cut(std::int64_t begin, std::int64_t end) {
    for (Run& r : runs_) {
      if (end <= r.begin || begin >= r.end) continue;
      const std::int64_t left = std::max<std::int64_t>(begin - r.begin, 0);
      const std::int64_t right = std::max<std::int64_t>(r.end - end, 0);
      if (left >= right) {
        if (r.pending) Write(end, r.end, r.bits);
        r.end = r.begin + left;
      } else {
        if (r.pending) Write(r.begin, begin, r.bits);
        r.begin = r.end - right;
      }
    }
  }

  char* tape_;
  std::array<Run, kRuns> runs_{};
  std::size_t next_ = 0;
};

}  // namespace turing::engine
