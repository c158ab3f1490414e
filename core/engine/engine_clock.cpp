// The steady clock behind the chooser's timing.
#include "core/engine/engine_clock.h"

#include <chrono>

namespace turing::engine {
namespace {

class SteadyClock final : public EngineClock {
 public:
  std::uint64_t NowNs() override {
    // The library's clock may tick in another unit, so the count is converted to whole
    // nanoseconds, cutting off any fraction.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
};

}  // namespace

EngineClock& SteadyEngineClock() {
  // Built once on the first call, even if threads race to it, and kept until program exit, so
  // callers can hold the reference.
  static SteadyClock clock;
  return clock;
}

}  // namespace turing::engine
