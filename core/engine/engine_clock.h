// The clock the path chooser times its trials by: the steady clock in the program, a scripted
// one in tests and the fuzz target, so that a choice there follows from the input alone.
#pragma once

#include <cstdint>

namespace turing::engine {

class EngineClock {
 public:
  virtual ~EngineClock() = default;
  // Nanoseconds from any fixed origin; never decreasing.
  virtual std::uint64_t NowNs() = 0;
};

// The steady clock; one for the whole program, as it keeps no state.
EngineClock& SteadyEngineClock();

}  // namespace turing::engine
