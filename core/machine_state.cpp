// The machine's module-level data and its reset.
#include "core/machine_state.h"

namespace turing {

std::string Tape(static_cast<std::size_t>(kTapeLength), '0');
std::int32_t HeadPos = kHeadStart;
std::uint8_t State = 0;
std::int64_t StepCount = 0;
std::int32_t StepsPerTick = 1;

void ResetMachine() {
  State = 0;
  StepCount = 0;
  HeadPos = kHeadStart;
  Tape.assign(static_cast<std::size_t>(kTapeLength), '0');
}

}  // namespace turing
