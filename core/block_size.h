// The two block-size modes that are not a size, by one name each wherever a block size is
// passed: in the engine's options and in the chooser's stretches alike.
#pragma once

namespace turing {

// The engine chooses the size as the machine runs (an option only: a stretch always has a size
// or none).
inline constexpr int kChosenBlocks = 0;
// No blocks: the compiled loop and exact steps only.
inline constexpr int kNoBlocks = -1;

}  // namespace turing
