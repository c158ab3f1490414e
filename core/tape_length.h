// The tape's length, for the code that needs its bounds but not the machine itself.
#pragma once

#include <cstdint>

namespace turing {

inline constexpr std::int32_t kTapeLength = 100000;

}  // namespace turing
