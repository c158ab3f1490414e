// What the step engine counts of its own work: where the steps went, by path and by block size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/block_size.h"

namespace turing {

// Block sizes are counted in slots 0 to 16; a size k from 2 to 16 in slot k.
inline constexpr std::size_t kBlockSizeSlots = 17;

// What one block size did: the steps made in its windows, of those in chain steps, the steps
// and windows simulated to fill its memo, and the steps walked a span of cells at a time in its
// windows' simulation (filling the memo, or entering a window from inside).
struct BlockSizeSteps {
  std::uint64_t block_steps = 0;
  std::uint64_t chain_steps = 0;
  std::uint64_t simulated_steps = 0;
  std::uint64_t simulated_windows = 0;
  std::uint64_t spanned_steps = 0;
};

// What the chooser did and which paths the steps took, for the tests and the benchmark. The
// step counts add up to every step the engine made.
struct EngineStats {
  std::uint64_t trials = 0;           // stretches run to measure a candidate
  int chosen_block_size = kNoBlocks;  // the size the engine runs now, or kNoBlocks
  std::uint32_t memo_generation = 0;
  std::uint64_t block_steps = 0;        // in block windows, chain steps included
  std::uint64_t chain_steps = 0;        // of those, in chain steps over equal blocks
  std::uint64_t compiled_steps = 0;     // in the compiled loop, runs crossed included
  std::uint64_t exact_steps = 0;        // exact steps: at the tape's ends, failing, short batches
  std::uint64_t simulated_steps = 0;    // simulated to fill the memo (not counted above again)
  std::uint64_t simulated_windows = 0;  // the windows those steps were in
  // The block counts above by size: [k] for blocks of k (2 to 16), whichever size was chosen.
  std::array<BlockSizeSteps, kBlockSizeSlots> by_size{};
};

}  // namespace turing
